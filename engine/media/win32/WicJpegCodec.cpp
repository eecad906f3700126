// JPEG decoding through the Windows imaging component, for Windows builds.
#include "engine/media/JpegCodec.h"

#include <windows.h>
#include <wincodec.h>

#include "engine/media/win32/ComPtr.h"
#include "engine/media/win32/WicFactory.h"
#include "engine/render/Pixel.h"

namespace engine::media {

namespace {

class WicJpegCodec final : public JpegCodec {
public:
  bool decode(std::span<const uint8_t> jpeg, render::Bitmap& out, std::string& error) override {
    if (!m_factory.get()) {
      error = "the Windows imaging component is not available";
      return false;
    }
    if (jpeg.size() > 0x7FFFFFFF) {
      error = "JPEG data is too large";
      return false;
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    if (FAILED(m_factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(jpeg.data()), DWORD(jpeg.size()))) ||
        FAILED(m_factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&w, &h))) {
      error = "JPEG data is damaged";
      return false;
    }
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) {
      error = "JPEG size is out of range";
      return false;
    }
    if (FAILED(m_factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
      error = "JPEG pixels cannot be converted";
      return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.opaque = true;
    out.pixels.assign(size_t(w) * h, 0);
    // 32bppPBGRA in memory is our 0xAARRGGBB word on little-endian Windows.
    if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(out.pixels.data())))) {
      error = "JPEG data is damaged";
      return false;
    }
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
    return true;
  }

private:
  WicFactory m_factory;
};

} // namespace

std::unique_ptr<JpegCodec> createWicJpegCodec() { return std::make_unique<WicJpegCodec>(); }

} // namespace engine::media
