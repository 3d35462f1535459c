/*
 * Lets tests run the code that starts yt-dlp as a child process while they decide what it answers.
 * The constructor lays out the data folder, antworten replaces the prepared answers, the code
 * under test runs the script, and aufrufe reads back how it was called. Test and script are
 * separate processes, so their shared state lives in files below daten. Bytes survive the trip
 * through JSON because json_text escapes them in the form the script's surrogateescape encoding
 * undoes.
 */
#pragma once
// A stand-in yt-dlp for the listing tests: a python3 script in
// <daten>/werkzeuge/yt-dlp that records each call (arguments and environment)
// in <daten>/aufrufe.jsonl and answers per address (its last argument) from
// <daten>/antworten/<n>.json, n being the address's place in `antworten`.
// An address without an answer fails like a real failed listing: "null" on
// standard output, an ERROR line on the error output, exit code 1.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <simdjson.h>

namespace zuvo::kanal::test {

// Both texts are byte strings and need not be valid UTF-8, so broken output can be simulated too.
struct Antwort {
    std::string ausgabe;
    std::string fehler;
    int code = 0;
};

struct Aufruf {
    std::vector<std::string> argumente;  // without the program
    std::map<std::string, std::string> umgebung;
};

inline void datei(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

struct FalschesYtDlp {
    std::filesystem::path daten;

    // The name and the process id keep folders of different tests and of parallel processes apart.
    // An empty set of answers is written at the end because the script opens index.json on each
    // call, even if the test has prepared nothing.
    explicit FalschesYtDlp(const std::string& name) {
        daten = std::filesystem::temp_directory_path() / ("zuvo-kanal-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(daten);
        const auto skript = daten / "werkzeuge" / "yt-dlp";
        // The script finds daten from its own path, two folders up, and so needs no setting from
        // the test. It records the call before looking for an answer, which means failed calls are
        // counted as well.
        datei(skript, R"PY(#!/usr/bin/python3
import json, os, sys
daten = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
with open(os.path.join(daten, "aufrufe.jsonl"), "a", encoding="utf-8") as f:
    f.write(json.dumps({"argumente": sys.argv[1:], "umgebung": dict(os.environ)}) + "\n")
with open(os.path.join(daten, "antworten", "index.json"), encoding="utf-8") as f:
    index = json.load(f)
adresse = sys.argv[-1]
if adresse not in index:
    sys.stdout.write("null\n")
    sys.stderr.write("WARNING: [generic] Falling back\nERROR: [generic] Unsupported URL: " + adresse + "\n")
    sys.exit(1)
with open(os.path.join(daten, "antworten", str(index[adresse]) + ".json"), encoding="utf-8") as f:
    a = json.load(f)
sys.stdout.buffer.write(a["ausgabe"].encode("utf-8", "surrogateescape"))
sys.stderr.buffer.write(a["fehler"].encode("utf-8", "surrogateescape"))
sys.exit(a["code"])
)PY");
        ::chmod(skript.c_str(), 0755);
        werkzeuge_vollstaendig();
        antworten({});
    }
    ~FalschesYtDlp() { std::filesystem::remove_all(daten); }

    // Empty files that can be found but not run; the script does not call them.
    void werkzeuge_vollstaendig() {
        datei(daten / "werkzeuge" / "ffmpeg", "");
        datei(daten / "werkzeuge" / "ffprobe", "");
        datei(daten / "werkzeuge" / "deno", "");
    }

    // Replaces the whole set rather than adding to it: the folder is removed first, so no numbered
    // file of an earlier set remains. Numbers follow the sorted order of the map, and the index
    // ties each address to its file.
    void antworten(const std::map<std::string, Antwort>& liste) {
        std::filesystem::remove_all(daten / "antworten");
        std::string index = "{";
        int n = 0;
        for (const auto& [adresse, a] : liste) {
            std::string eintrag = "{\"ausgabe\":" + json_text(a.ausgabe) + ",\"fehler\":" + json_text(a.fehler) +
                                  ",\"code\":" + std::to_string(a.code) + "}";
            datei(daten / "antworten" / (std::to_string(n) + ".json"), eintrag);
            // The comma goes before each entry but the first, so an empty map still yields the
            // valid index {}.
            index += (n ? "," : "") + json_text(adresse) + ":" + std::to_string(n);
            ++n;
        }
        datei(daten / "antworten" / "index.json", index + "}");
    }

    // Returns the calls in the order they were made. Without a record file the first getline fails
    // and the result is empty, so "no call yet" needs no special case.
    std::vector<Aufruf> aufrufe() const {
        std::vector<Aufruf> alle;
        std::ifstream ein(daten / "aufrufe.jsonl");
        simdjson::dom::parser p;
        for (std::string zeile; std::getline(ein, zeile);) {
            simdjson::dom::element e = p.parse(zeile).value();
            Aufruf a;
            const simdjson::dom::array argumente = e["argumente"].get_array().value();
            const simdjson::dom::object umgebung = e["umgebung"].get_object().value();
            // The values are copied into strings because the next line's parse overwrites the tree
            // they point into.
            for (auto arg : argumente) a.argumente.emplace_back(arg.get_string().value());
            for (auto [k, v] : umgebung) a.umgebung[std::string(k)] = v.get_string().value();
            alle.push_back(std::move(a));
        }
        return alle;
    }
    // Lets a test count calls from here on. Removing a file that does not exist is no error.
    void vergessen() { std::filesystem::remove(daten / "aufrufe.jsonl"); }

    // Quotes a byte string as JSON made of ASCII only. The loop variable is unsigned so that bytes
    // from 0x80 up compare as large values and not as negative ones.
    static std::string json_text(const std::string& s) {
        std::string aus = "\"";
        for (unsigned char c : s) {
            if (c == '"' || c == '\\') aus += '\\', aus += static_cast<char>(c);
            else if (c < 0x20 || c >= 0x80) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c >= 0x80 ? 0xdc00 + c : c);  // bytes ≥ 0x80 as surrogate escapes
                aus += b;
            } else aus += static_cast<char>(c);
        }
        return aus + "\"";
    }
};

}  // namespace zuvo::kanal::test
