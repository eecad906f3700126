// PNG and GIF decoding through the Windows imaging component, for Windows
// builds. The component picks its decoder from the data; the codec checks
// that the data is of the kind it was made for, so a GIF tag never decodes
// as something else.
#include "engine/media/ImageCodec.h"

#include <windows.h>
#include <wincodec.h>

#include "engine/media/win32/ComPtr.h"
#include "engine/media/win32/WicFactory.h"

namespace engine::media {

namespace {

class WicImageCodec final : public ImageCodec {
public:
  WicImageCodec(const GUID& container, const char* kind) : m_container(container), m_kind(kind) {}

  bool decode(std::span<const uint8_t> data, render::Bitmap& out, std::string& error) override {
    if (!m_factory.get()) {
      error = "the Windows imaging component is not available";
      return false;
    }
    if (data.size() > 0x7FFFFFFF) {
      error = m_kind + " data is too large";
      return false;
    }
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    GUID container{};
    UINT w = 0, h = 0;
    if (FAILED(m_factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()), DWORD(data.size()))) ||
        FAILED(m_factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
        FAILED(decoder->GetContainerFormat(&container)) || !IsEqualGUID(container, m_container) ||
        FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&w, &h))) {
      error = m_kind + " data is damaged";
      return false;
    }
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) {
      error = m_kind + " size is out of range";
      return false;
    }
    // Premultiplied BGRA: the component multiplies the image's alpha (or a
    // palette's transparent entry) in for us.
    if (FAILED(m_factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
      error = m_kind + " pixels cannot be converted";
      return false;
    }
    render::Bitmap b;
    b.width = int(w);
    b.height = int(h);
    b.pixels.assign(size_t(w) * h, 0);
    // 32bppPBGRA in memory is our 0xAARRGGBB word on little-endian Windows.
    if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(b.pixels.data())))) {
      error = m_kind + " data is damaged";
      return false;
    }
    bool opaque = true;
    for (uint32_t p : b.pixels) opaque &= (p >> 24) == 255;
    b.opaque = opaque;
    out = std::move(b);
    return true;
  }

private:
  GUID m_container;
  std::string m_kind;
  WicFactory m_factory;
};

} // namespace

std::unique_ptr<ImageCodec> createWicPngCodec() {
  return std::make_unique<WicImageCodec>(GUID_ContainerFormatPng, "PNG");
}

std::unique_ptr<ImageCodec> createWicGifCodec() {
  return std::make_unique<WicImageCodec>(GUID_ContainerFormatGif, "GIF");
}

} // namespace engine::media
