#pragma once
// SSE2 where the target has it (every x86-64), else the plain code beside each use of it. A build that
// defines ORDANEL_PLAIN_CODE takes the plain code on any target, so that it is tested where SSE2 is.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(ORDANEL_PLAIN_CODE)
#define ORDANEL_SSE2 1
#include <emmintrin.h>
#endif
