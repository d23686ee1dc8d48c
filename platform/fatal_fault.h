#pragma once
// A last word before the process ends on a fault: an invalid access, a bus error, an illegal
// instruction, an arithmetic fault or an abort (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT on
// Linux; an unhandled exception or abort on Windows).
//
// The function runs once, in whichever thread faulted, while other threads may still run; it
// must be safe in a signal handler (no allocation, no lock, no standard I/O: a write of bytes
// already made is fine). The process then ends as it would have without it, by the same signal
// (or the handler that was there before).
void CallOnFatalFault(void (*lastWord)());
