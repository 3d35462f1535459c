#include "quelltext.h"

#include <cstdio>

namespace zuvo::werkzeug {

namespace {

void bytes_schreiben(std::string& aus, const std::string& name, std::span<const std::uint8_t> bytes) {
    aus += "const std::uint8_t " + name + "[] = {";
    char puffer[8];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) aus += "\n";
        std::snprintf(puffer, sizeof puffer, "%u,", unsigned(bytes[i]));
        aus += puffer;
    }
    aus += "};\n";
}

std::string wahr(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string literal(std::string_view text) {
    std::string aus = "\"";
    char puffer[8];
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') {
            std::snprintf(puffer, sizeof puffer, "\\%03o", unsigned(c));
            aus += puffer;
        } else {
            aus += char(c);
        }
    }
    return aus + "\"";
}

std::string kontext_quelltext(const huelle::Kontext& k, std::span<const Gepackte_datei> dateien,
                              std::span<const std::uint8_t> standard_symbol, std::span<const std::uint8_t> ico) {
    std::string aus =
        "// Made by zuvo_packer from zuvo.json, the page files and the icon file at\n"
        "// build time. Do not edit.\n"
        "#include <cstdint>\n\n"
        "#include \"huelle/kontext.h\"\n\n"
        "namespace zuvo::huelle {\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < dateien.size(); ++i)
        bytes_schreiben(aus, "datei_" + std::to_string(i), dateien[i].brotli);
    bytes_schreiben(aus, "standard_symbol_bild", standard_symbol);
    bytes_schreiben(aus, "symbole_ico_datei", ico);

    aus += "\nconst Seitendatei dateien[] = {\n";
    for (std::size_t i = 0; i < dateien.size(); ++i)
        aus += "    {" + literal(dateien[i].pfad) + ", " + literal(dateien[i].typ) + ", datei_" +
               std::to_string(i) + "},\n";
    aus += "};\n\n}  // namespace\n\n";

    const auto& f = k.fenster;
    aus += "Ergebnis<Kontext> kontext_erzeugen() {\n    Kontext k;\n";
    aus += "    k.produkt = " + literal(k.produkt) + ";\n";
    aus += "    k.version = " + literal(k.version) + ";\n";
    aus += "    k.kennung = " + literal(k.kennung) + ";\n";
    aus += "    k.beschreibung = " + literal(k.beschreibung) + ";\n";
    aus += "    k.fenster.label = " + literal(f.label) + ";\n";
    aus += "    k.fenster.seite = " + literal(f.seite) + ";\n";
    aus += "    k.fenster.titel = " + literal(f.titel) + ";\n";
    aus += "    k.fenster.breite = " + std::to_string(f.breite) + ";\n";
    aus += "    k.fenster.hoehe = " + std::to_string(f.hoehe) + ";\n";
    aus += "    k.fenster.min_breite = " + std::to_string(f.min_breite) + ";\n";
    aus += "    k.fenster.min_hoehe = " + std::to_string(f.min_hoehe) + ";\n";
    aus += "    k.fenster.zentriert = " + wahr(f.zentriert) + ";\n";
    for (int i = 0; i < 4; ++i)
        aus += "    k.fenster.hintergrund[" + std::to_string(i) + "] = " + std::to_string(f.hintergrund[i]) + ";\n";
    aus += "    k.fenster.fokus = " + wahr(f.fokus) + ";\n";
    aus += "    k.fenster.sichtbar = " + wahr(f.sichtbar) + ";\n";
    aus += "    k.fenster.groesse_aenderbar = " + wahr(f.groesse_aenderbar) + ";\n";
    aus += "    k.fenster.maximiert = " + wahr(f.maximiert) + ";\n";
    aus += "    k.fenster.vollbild = " + wahr(f.vollbild) + ";\n";
    for (const auto& [direktive, quellen] : k.csp)
        aus += "    k.csp.emplace_back(" + literal(direktive) + ", " + literal(quellen) + ");\n";
    aus += "    k.globale_schnittstelle = " + wahr(k.globale_schnittstelle) + ";\n";
    for (const auto& e : k.erlaubnisse) {
        std::string bereich;
        for (const auto& b : e.bereich) bereich += (bereich.empty() ? "" : ", ") + literal(b);
        aus += "    k.erlaubnisse.push_back({" + literal(e.fenster) + ", " + literal(e.befehl) + ", {" + bereich +
               "}});\n";
    }
    aus += "    k.dateien = dateien;\n";
    aus += "    k.standard_symbol = standard_symbol_bild;\n";
    aus += "    k.symbole_ico = symbole_ico_datei;\n";
    aus += "    return Ergebnis<Kontext>::ok(std::move(k));\n}\n\n}  // namespace zuvo::huelle\n";
    return aus;
}

}  // namespace zuvo::werkzeug
