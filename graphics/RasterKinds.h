#pragma once
// The picture kinds that a library of their own decodes, as the picture holder names them. Their
// decoders live in the picture kinds' module (graphics/KindsModule.h), opened when the first
// of them is made.

#include "graphics/RasterImage.h"

#include <memory>

namespace tessaly {

// The decoder of `kind` ("PNG", ...), from the module linked into this program or else opened
// from the program's folder or the folder it is installed to. Throws Exception "Cannot read <kind>
// pictures: <reason>" when there is none: a fault of the installation, not of the picture.
std::unique_ptr<const RasterDecoder> NewRasterDecoder(const char* kind);

} // namespace tessaly

// One picture kind of the module, by the decoder's kind name.
template <const char* Kind> class TModuleRasterImage : public TRasterImage {
public:
    TModuleRasterImage() : TRasterImage(tessaly::NewRasterDecoder(Kind)) {}
};

inline constexpr char kPngKind[] = "PNG";
inline constexpr char kGifKind[] = "GIF";
inline constexpr char kWebPKind[] = "WebP";
inline constexpr char kTiffKind[] = "TIFF";
inline constexpr char kAvifKind[] = "AVIF";
inline constexpr char kHeifKind[] = "HEIF";
inline constexpr char kJxlKind[] = "JPEG XL";

using TPngImage = TModuleRasterImage<kPngKind>;
using TGifImage = TModuleRasterImage<kGifKind>;
using TWebPImage = TModuleRasterImage<kWebPKind>;
using TTiffImage = TModuleRasterImage<kTiffKind>;
using TAvifImage = TModuleRasterImage<kAvifKind>;
using THeifImage = TModuleRasterImage<kHeifKind>;
using TJxlImage = TModuleRasterImage<kJxlKind>;
