#include "convlib/helpers/sync_handles.h"

#include "platform/win32/handle.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"

void CMutexHandle::Create(const char16_t* /*name*/) {
  Close();
  m_handle = CreateMutexW(nullptr, FALSE, nullptr);
}

void CMutexHandle::Lock() {
  if (m_handle) WaitForSingleObject(m_handle, INFINITE);
}

void CMutexHandle::Unlock() {
  if (m_handle) ReleaseMutex(m_handle);
}

void CMutexHandle::Close() {
  if (m_handle) CloseHandle(m_handle);
  m_handle = nullptr;
}

void CEventHandle::Create(const char16_t* /*name*/) {
  Close();
  m_handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void CEventHandle::Wait() {
  if (m_handle) WaitForSingleObject(m_handle, INFINITE);
}

void CEventHandle::Set() {
  if (m_handle) SetEvent(m_handle);
}

void CEventHandle::Close() {
  if (m_handle) CloseHandle(m_handle);
  m_handle = nullptr;
}

BOOL PumpOneMessage() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return FALSE;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  return TRUE;
}
