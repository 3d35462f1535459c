// zuvo_packer ZUVO_JSON UI_ORDNER ICON_ICO AUSGABE_CPP
// Reads the configuration, the page files and the icon file and writes the
// source of the generated application context. Any missing or faulty input
// ends it with exit code 1 and leaves no output behind.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "komprimieren.h"
#include "konfiguration.h"
#include "main/ico_datei.h"
#include "quelltext.h"

namespace {

namespace fs = std::filesystem;
using namespace zuvo;

// Exactly the files the page may load, by the path it asks for.
struct Seitenpfad {
    const char* pfad;
    const char* typ;
};
constexpr std::array<Seitenpfad, 8> seitenpfade{{
    {"/index.html", "text/html; charset=utf-8"},
    {"/app.css", "text/css; charset=utf-8"},
    {"/app.js", "text/javascript; charset=utf-8"},
    {"/schrift/inter-latin-opsz-normal.woff2", "font/woff2"},
    {"/schrift/inter-latin-ext-opsz-normal.woff2", "font/woff2"},
    {"/schrift/jost-latin-600-normal.woff2", "font/woff2"},
    {"/schrift/OFL-inter.txt", "text/plain; charset=utf-8"},
    {"/schrift/OFL-jost.txt", "text/plain; charset=utf-8"},
}};

Ergebnis<std::vector<std::uint8_t>> lesen(const fs::path& pfad) {
    using E = Ergebnis<std::vector<std::uint8_t>>;
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) return E::falsch("cannot read " + pfad.string());
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(ein), {}};
    if (ein.bad()) return E::falsch("cannot read " + pfad.string());
    return E::ok(std::move(bytes));
}

// The 16 x 16 image of the icon file as RGBA.
Ergebnis<std::vector<std::uint8_t>> standard_symbol(std::span<const std::uint8_t> ico, const fs::path& pfad) {
    using E = Ergebnis<std::vector<std::uint8_t>>;
    auto eintraege = ico_verzeichnis(ico);
    if (!eintraege) return E::falsch(pfad.string() + ": " + eintraege.fehler);
    const Icoeintrag* e = ico_eintrag_waehlen(*eintraege, 16);
    if (!e || e->breite != 16) return E::falsch(pfad.string() + ": no 16 x 16 image");
    auto bild = dib_zu_rgba(e->daten);
    if (!bild) return E::falsch(pfad.string() + ": 16 x 16 image: " + bild.fehler);
    return E::ok(std::move(bild->pixel));
}

Status schreiben(const fs::path& ziel, const std::string& text) {
    // Through a temporary file, so that a failed run leaves no half source
    // that a later build would take for current.
    fs::path vorlaeufig = ziel;
    vorlaeufig += ".neu";
    {
        std::ofstream aus(vorlaeufig, std::ios::binary | std::ios::trunc);
        aus << text;
        aus.close();
        if (!aus) return Status::falsch("cannot write " + vorlaeufig.string());
    }
    std::error_code fehler;
    fs::rename(vorlaeufig, ziel, fehler);
    if (fehler) return Status::falsch("cannot write " + ziel.string() + ": " + fehler.message());
    return gelungen();
}

Status packen(const fs::path& json_pfad, const fs::path& ui, const fs::path& ico_pfad, const fs::path& ziel) {
    auto json = lesen(json_pfad);
    if (!json) return Status::falsch(json.fehler);
    auto k = werkzeug::konfiguration_lesen(std::string_view(reinterpret_cast<const char*>(json->data()), json->size()));
    if (!k) return Status::falsch(k.fehler);

    std::vector<werkzeug::Gepackte_datei> dateien;
    for (const auto& s : seitenpfade) {
        auto roh = lesen(ui / (s.pfad + 1));
        if (!roh) return Status::falsch(roh.fehler);
        auto gepackt = werkzeug::brotli_packen(*roh);
        if (!gepackt) return Status::falsch(std::string(s.pfad) + ": " + gepackt.fehler);
        dateien.push_back({s.pfad, s.typ, std::move(*gepackt)});
    }

    auto ico = lesen(ico_pfad);
    if (!ico) return Status::falsch(ico.fehler);
    auto symbol = standard_symbol(*ico, ico_pfad);
    if (!symbol) return Status::falsch(symbol.fehler);

    return schreiben(ziel, werkzeug::kontext_quelltext(*k, dateien, *symbol, *ico));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zuvo_packer ZUVO_JSON UI_FOLDER ICON_ICO OUTPUT_CPP\n");
        return 2;
    }
    auto s = packen(argv[1], argv[2], argv[3], argv[4]);
    if (!s) {
        std::fprintf(stderr, "zuvo_packer: %s\n", s.fehler.c_str());
        return 1;
    }
    return 0;
}
