/*
 * Wraps unnamed Win32 mutex and event objects, each wrapper holding at most one handle and closing
 * it before making another. It also gives a pump that dispatches one queued message without
 * waiting.
 */
#include "convlib/helpers/sync_handles.h"

#include "platform/win32/handle.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"

void CMutexHandle::Create(const char16_t* /*name*/) {
  Close();
  // FALSE: nobody owns the new mutex, so the first Lock takes it.
  handle_ = CreateMutexW(nullptr, FALSE, nullptr);
}

void CMutexHandle::Lock() {
  if (handle_) WaitForSingleObject(handle_, INFINITE);
}

void CMutexHandle::Unlock() {
  if (handle_) ReleaseMutex(handle_);
}

void CMutexHandle::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

void CEventHandle::Create(const char16_t* /*name*/) {
  Close();
  // Auto-reset and not signalled: each Set lets one Wait through, and the event then resets
  // itself.
  handle_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void CEventHandle::Wait() {
  if (handle_) WaitForSingleObject(handle_, INFINITE);
}

void CEventHandle::Set() {
  if (handle_) SetEvent(handle_);
}

void CEventHandle::Close() {
  if (handle_) CloseHandle(handle_);
  handle_ = nullptr;
}

BOOL PumpOneMessage() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return FALSE;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return TRUE;
}
