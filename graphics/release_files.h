#pragma once
// The last shutdown step: releases the text library's objects.
void ReleaseFiles();
