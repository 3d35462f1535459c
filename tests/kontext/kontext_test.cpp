// The context that the build generated from zuvo.json, ui/ and the icon file.
#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "hilfe.h"
#include "huelle/kontext.h"
#include "main/ico_datei.h"

namespace zuvo::huelle {
namespace {

const std::filesystem::path quellen = ZUVO_QUELLEN;

// Decodes in rounds of up to 64 KiB and goes on only while the decoder has more output waiting.
// The whole input is given at once, so a truncated stream ends the loop with a request for more
// input and fails the check on r.
std::vector<std::uint8_t> entpacken(std::span<const std::uint8_t> brotli) {
    BrotliDecoderState* s = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> aus;
    std::uint8_t puffer[65536];
    std::size_t rest_ein = brotli.size();
    const std::uint8_t* ein = brotli.data();
    BrotliDecoderResult r;
    do {
        // The decoder moves both output markers, so they are reset for each round. The input
        // markers rest_ein and ein keep their values, because the next round goes on reading where
        // this one stopped.
        std::size_t rest_aus = sizeof puffer;
        std::uint8_t* naechstes = puffer;
        r = BrotliDecoderDecompressStream(s, &rest_ein, &ein, &rest_aus, &naechstes, nullptr);
        aus.insert(aus.end(), puffer, naechstes);
    } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(s);
    EXPECT_EQ(r, BROTLI_DECODER_RESULT_SUCCESS);
    // Success only means that the stream ended; bytes left behind it show up in rest_ein alone.
    EXPECT_EQ(rest_ein, 0u) << "bytes after the Brotli stream";
    return aus;
}

const Kontext& kontext() {
    // Built at the first call and then shared. If building fails, the failure is recorded in the
    // test that called first, and later ones in the same run see an empty Kontext.
    static const Kontext k = [] {
        auto e = kontext_erzeugen();
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(e) << e.fehler;
        return e ? *e : Kontext{};
    }();
    return k;
}

TEST(KontextErzeugt, HaeltGenauDieAchtSeitendateienMitIhrenTypen) {
    const std::vector<std::pair<std::string, std::string>> erwartet{
        {"/index.html", "text/html; charset=utf-8"},
        {"/app.css", "text/css; charset=utf-8"},
        {"/app.js", "text/javascript; charset=utf-8"},
        {"/schrift/inter-latin-opsz-normal.woff2", "font/woff2"},
        {"/schrift/inter-latin-ext-opsz-normal.woff2", "font/woff2"},
        {"/schrift/jost-latin-600-normal.woff2", "font/woff2"},
        {"/schrift/OFL-inter.txt", "text/plain; charset=utf-8"},
        {"/schrift/OFL-jost.txt", "text/plain; charset=utf-8"},
    };
    std::vector<std::pair<std::string, std::string>> gefunden;
    // Compared as a list, so a changed order or an additional file fails as well as a wrong type.
    for (const auto& d : kontext().dateien) gefunden.emplace_back(d.pfad, d.typ);
    EXPECT_EQ(gefunden, erwartet);
}

TEST(KontextErzeugt, EntpackteSeitendateienGleichenDenDateien) {
    for (const auto& d : kontext().dateien) {
        SCOPED_TRACE(std::string(d.pfad));
        // The leading slash has to go: joining a path with /app.css would give that absolute path
        // and drop the folder before it.
        auto datei = test::datei_bytes(quellen / "ui" / std::string(d.pfad.substr(1)));
        // A missing file reads as empty, and without this check it would count as equal to an
        // empty page file.
        ASSERT_FALSE(datei.empty());
        EXPECT_EQ(entpacken(d.brotli), datei);
    }
}

TEST(KontextErzeugt, SchriftenSindDieDerNpmPakete) {
    // The right-hand paths lie under node_modules in the source tree, so the packages must be
    // installed there when the test runs.
    const std::map<std::string, std::string> herkunft{
        {"/schrift/inter-latin-opsz-normal.woff2",
         "node_modules/@fontsource-variable/inter/files/inter-latin-opsz-normal.woff2"},
        {"/schrift/jost-latin-600-normal.woff2", "node_modules/@fontsource/jost/files/jost-latin-600-normal.woff2"},
        {"/schrift/OFL-inter.txt", "node_modules/@fontsource-variable/inter/LICENSE"},
        {"/schrift/OFL-jost.txt", "node_modules/@fontsource/jost/LICENSE"},
    };
    for (const auto& [pfad, quelle] : herkunft) {
        SCOPED_TRACE(pfad);
        const Seitendatei* d = nullptr;
        for (const auto& x : kontext().dateien)
            if (x.pfad == pfad) d = &x;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(entpacken(d->brotli), test::datei_bytes(quellen / quelle));
    }
}

TEST(KontextErzeugt, PaketUndFenster) {
    const Kontext& k = kontext();
    EXPECT_EQ(k.produkt, "Zuvo");
    EXPECT_EQ(k.version, "0.1.3");
    EXPECT_EQ(k.kennung, "de.plomvik.zuvo");
    EXPECT_EQ(k.beschreibung, "Zuvo \u2013 eigene YouTube-Videos auflisten und herunterladen");
    const auto& f = k.fenster;
    EXPECT_EQ(f.label, "main");
    EXPECT_EQ(f.seite, "index.html");
    EXPECT_EQ(f.titel, "Zuvo");
    EXPECT_EQ(f.breite, 1280);
    EXPECT_EQ(f.hoehe, 840);
    EXPECT_EQ(f.min_breite, 900);
    EXPECT_EQ(f.min_hoehe, 600);
    EXPECT_TRUE(f.zentriert);
    // The colour #f7f0e1ff split into bytes: f7 is 247, f0 is 240, e1 is 225 and ff is 255. As
    // ints they print as numbers when the comparison fails.
    EXPECT_EQ(std::vector<int>(f.hintergrund, f.hintergrund + 4), (std::vector<int>{247, 240, 225, 255}));
    EXPECT_TRUE(f.fokus);
    EXPECT_TRUE(f.sichtbar);
    EXPECT_TRUE(f.groesse_aenderbar);
    EXPECT_FALSE(f.maximiert);
    EXPECT_FALSE(f.vollbild);
    EXPECT_TRUE(k.globale_schnittstelle);
}

TEST(KontextErzeugt, CspInDieserReihenfolge) {
    const std::vector<std::pair<std::string, std::string>> erwartet{
        {"default-src", "'self' ipc: http://ipc.localhost"},
        {"img-src", "'self' https://i.ytimg.com data:"},
        {"style-src", "'self'"},
        {"font-src", "'self'"},
        {"script-src", "'self'"},
    };
    EXPECT_EQ(kontext().csp, erwartet);
}

TEST(KontextErzeugt, ErlaubnisseJeGruppeNurFuerMain) {
    std::vector<std::pair<std::string, int>> gruppen;  // in their order
    std::set<std::string> befehle;
    for (const auto& e : kontext().erlaubnisse) {
        EXPECT_EQ(e.fenster, "main") << e.befehl;
        ASSERT_TRUE(e.befehl.starts_with("plugin:")) << e.befehl;
        auto strich = e.befehl.find('|');
        ASSERT_NE(strich, std::string::npos) << e.befehl;
        // The prefix "plugin:" has 7 characters. In plugin:event|listen the bar stands at 12, so
        // the 5 characters from 7 on give event.
        std::string gruppe = e.befehl.substr(7, strich - 7);
        // A new count starts whenever the group differs from the previous one. The commands of a
        // group must therefore stand together; a group split in two would appear twice in the list
        // and fail the comparison.
        if (gruppen.empty() || gruppen.back().first != gruppe) gruppen.emplace_back(gruppe, 0);
        ++gruppen.back().second;
        EXPECT_TRUE(befehle.insert(e.befehl).second) << "twice: " << e.befehl;
    }
    const std::vector<std::pair<std::string, int>> erwartet{
        {"app", 8},   {"event", 4},   {"image", 5},   {"menu", 22},  {"path", 8},    {"resources", 1},
        {"tray", 12}, {"webview", 4}, {"window", 28}, {"dialog", 3}, {"opener", 3},
    };
    EXPECT_EQ(gruppen, erwartet);
    // The counts above add up to 98, and the set reaches this size only if no command occurs
    // twice.
    EXPECT_EQ(befehle.size(), 98u);
    for (const char* b : {"plugin:app|version", "plugin:event|listen", "plugin:window|is_maximized",
                          "plugin:window|internal_toggle_maximize", "plugin:dialog|open", "plugin:opener|open_path"})
        EXPECT_TRUE(befehle.count(b)) << b;
    // Nothing that changes a window.
    for (const auto& b : befehle) EXPECT_FALSE(b.starts_with("plugin:window|set_")) << b;
}

TEST(KontextErzeugt, BereicheNurBeimOeffner) {
    for (const auto& e : kontext().erlaubnisse) {
        SCOPED_TRACE(e.befehl);
        if (e.befehl == "plugin:opener|open_url")
            EXPECT_EQ(e.bereich, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
        else if (e.befehl == "plugin:opener|open_path")
            EXPECT_EQ(e.bereich, (std::vector<std::string>{"$ZIEL"}));
        else
            EXPECT_TRUE(e.bereich.empty());
    }
}

TEST(KontextErzeugt, SymboleAusDerIconDatei) {
    auto ico = test::datei_bytes(quellen / "icons/icon.ico");
    const Kontext& k = kontext();
    EXPECT_TRUE(std::equal(k.symbole_ico.begin(), k.symbole_ico.end(), ico.begin(), ico.end()));

    auto eintraege = ico_verzeichnis(ico);
    ASSERT_TRUE(eintraege) << eintraege.fehler;
    const Icoeintrag* e16 = ico_eintrag_waehlen(*eintraege, 16);
    ASSERT_NE(e16, nullptr);
    // Checked before the pixels are compared, since an entry of another size could not match the
    // standard symbol.
    ASSERT_EQ(e16->breite, 16);
    auto bild = dib_zu_rgba(e16->daten);
    ASSERT_TRUE(bild) << bild.fehler;
    // 16 by 16 pixels at four bytes each give 1024.
    ASSERT_EQ(k.standard_symbol.size(), 1024u);
    EXPECT_TRUE(std::equal(k.standard_symbol.begin(), k.standard_symbol.end(), bild->pixel.begin(),
                           bild->pixel.end()));
}

}  // namespace
}  // namespace zuvo::huelle
