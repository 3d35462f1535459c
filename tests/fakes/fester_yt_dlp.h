#pragma once
// A data folder whose tools folder holds a stand-in yt-dlp (a python3 script)
// that appends its arguments, one call per line, to <daten>/aufrufe and
// answers with the bytes of <daten>/antwort/{ausgabe,fehler} and the exit
// code in <daten>/antwort/code. While <daten>/antwort/halten exists, a call
// other than "--version" prints its output lines 300 ms apart and then waits
// until the file is gone, as a running download does. ffmpeg, ffprobe and
// deno are empty files.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zuvo::test {

inline void datei_schreiben(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string datei_text(const std::filesystem::path& p) {
    std::ifstream ein(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), std::istreambuf_iterator<char>()};
}

struct FesterYtDlp {
    std::filesystem::path daten;

    FesterYtDlp() {
        char muster[] = "/tmp/zuvo-fest-XXXXXX";
        if (::mkdtemp(muster) == nullptr) ADD_FAILURE() << "mkdtemp";
        daten = muster;
    }
    ~FesterYtDlp() { std::filesystem::remove_all(daten); }

    std::filesystem::path werkzeuge() const { return daten / "werkzeuge"; }

    // Only the script; the other tools are missing.
    void yt_dlp_anlegen() const {
        const auto skript = werkzeuge() / "yt-dlp";
        datei_schreiben(skript, R"PY(#!/usr/bin/python3
import os, sys, time
d = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
with open(os.path.join(d, "aufrufe"), "a") as f:
    f.write(" ".join(sys.argv[1:]) + "\n")
a = os.path.join(d, "antwort")
halten = sys.argv[1:] != ["--version"] and os.path.exists(os.path.join(a, "halten"))
with open(os.path.join(a, "ausgabe"), "rb") as f:
    ausgabe = f.read()
for zeile in ausgabe.splitlines(keepends=True) if halten else [ausgabe]:
    if halten:
        time.sleep(0.3)
    sys.stdout.buffer.write(zeile)
    sys.stdout.flush()
with open(os.path.join(a, "fehler"), "rb") as f:
    sys.stderr.buffer.write(f.read())
sys.stderr.flush()
while halten and os.path.exists(os.path.join(a, "halten")):
    time.sleep(0.02)
with open(os.path.join(a, "code")) as f:
    sys.exit(int(f.read()))
)PY");
        ::chmod(skript.c_str(), 0755);
        antworten("", "", 0);
    }

    void alle_anlegen() const {
        yt_dlp_anlegen();
        for (const char* name : {"ffmpeg", "ffprobe", "deno"}) datei_schreiben(werkzeuge() / name, "");
    }

    void antworten(const std::string& ausgabe, const std::string& fehler, int code) const {
        datei_schreiben(daten / "antwort" / "ausgabe", ausgabe);
        datei_schreiben(daten / "antwort" / "fehler", fehler);
        datei_schreiben(daten / "antwort" / "code", std::to_string(code));
    }

    // The arguments of every call so far, one entry per call.
    std::vector<std::string> aufrufe() const {
        std::vector<std::string> alle;
        std::ifstream ein(daten / "aufrufe");
        for (std::string zeile; std::getline(ein, zeile);) alle.push_back(zeile);
        return alle;
    }
};

}  // namespace zuvo::test
