#pragma once
// Text for a pipe, written by a thread of its own: a write to a pipe that nobody reads waits
// until it is read, so the caller only queues the text, and what the queue cannot take while
// the pipe is full is dropped and counted.
#include <windows.h>

#include "platform/status.h"

// Starts the writer for the pipe; false when its thread cannot start (write directly then).
bool StartPipeWriter(HANDLE pipe);
// Queues the text as UTF-8 without waiting. What does not fit is dropped; once text fits
// again, a line saying how many lines were dropped goes first. Returns 0, or the status of
// the writer's failed write (the pipe's reader has gone, say), as that write would have.
Status QueuePipeText(const wchar_t* text);
