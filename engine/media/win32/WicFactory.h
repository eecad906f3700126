#pragma once

// Include after <windows.h> and <wincodec.h>.

#include "engine/media/win32/ComPtr.h"

namespace engine::media {

// The Windows imaging component's factory, with COM initialised for as
// long as it lives; each codec of this folder keeps one. get() is null
// when the component is not there.
class WicFactory {
public:
  WicFactory() {
    m_uninit = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(m_factory.out()));
  }
  ~WicFactory() {
    m_factory.reset();  // before COM goes away
    if (m_uninit) CoUninitialize();
  }
  WicFactory(const WicFactory&) = delete;
  WicFactory& operator=(const WicFactory&) = delete;

  IWICImagingFactory* get() const { return m_factory.get(); }
  IWICImagingFactory* operator->() const { return m_factory.get(); }

private:
  ComPtr<IWICImagingFactory> m_factory;
  bool m_uninit = false;
};

} // namespace engine::media
