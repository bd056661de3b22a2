// Threads, thread and process identity, sleeping and clocks. A thread handle
// is waitable and becomes signalled when its thread ends; closing it early
// leaves the thread running on its own.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Starts `start(parameter)` on a new thread (stack size 0: the default).
// With CREATE_SUSPENDED the routine waits for ResumeThread.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId);
// Lets a thread made suspended run: returns the previous suspend count
// (0 for a running thread), or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE thread);
// Ends the calling thread with `exitCode`. The thread's stack unwinds (C++
// destructors run), unlike on the original platform.
[[noreturn]] void ExitThread(DWORD exitCode);
// STILL_ACTIVE while the thread runs, then the routine's result.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// A small number for the calling thread, unique in the process and stable
// for the thread's life (the same value CreateThread reported for it).
DWORD GetCurrentThreadId();
// The pseudo-handle of the calling thread.
HANDLE GetCurrentThread();
DWORD GetThreadId(HANDLE thread);
DWORD GetCurrentProcessId();

// Sleep(0) yields the processor.
void Sleep(DWORD milliseconds);
// Milliseconds since the machine started; wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
