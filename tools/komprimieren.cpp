/*
 * Packs a whole buffer with one call to the Brotli encoder, into an output first sized for the
 * worst case.
 */
#include "komprimieren.h"

#include <brotli/encode.h>

namespace zuvo::werkzeug {

Ergebnis<std::vector<std::uint8_t>> brotli_packen(std::span<const std::uint8_t> roh) {
    using E = Ergebnis<std::vector<std::uint8_t>>;
    std::size_t laenge = BrotliEncoderMaxCompressedSize(roh.size());
    if (laenge == 0) return E::falsch("file too large for Brotli");
    std::vector<std::uint8_t> gepackt(laenge);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, roh.size(),
                               roh.data(), &laenge, gepackt.data()))
        return E::falsch("Brotli compression failed");
    // `laenge` went in as the buffer's capacity and came back as the packed size.
    gepackt.resize(laenge);
    return E::ok(std::move(gepackt));
}

}  // namespace zuvo::werkzeug
