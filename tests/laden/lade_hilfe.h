#pragma once
// What the worker tests share: a state with its data folder, a test App that
// records every "auftraege" event, and a stand-in yt-dlp (a python3 script in
// <daten>/werkzeuge/yt-dlp) that plays, per video id, the steps of
// <daten>/szenarien/<id>.json: {"aus": text} or {"fehler": text} writes a
// line (bytes >= 0x80 given as U+DC80..U+DCFF), {"warte": seconds} sleeps,
// {"kind": true} starts a child "sleep 120" and writes its pid to
// <daten>/kind-<id>, {"bis_datei": name} waits until <daten>/<name> exists,
// {"ende": code} exits. It writes its own pid to <daten>/pid-<id> first and
// records its arguments in <daten>/argumente-<id>.json.
#include <gtest/gtest.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "huelle/app.h"
#include "laden/arbeiter.h"
#include "laden/auftrag.h"
#include "main/zustand.h"

namespace zuvo::test {

namespace fs = std::filesystem;

inline void datei(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

inline std::string lesen(const fs::path& p) {
    std::ifstream ein(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(ein), {}};
}

inline constexpr const char* falsches_yt_dlp = R"PY(#!/usr/bin/python3
import json, os, subprocess, sys, time
daten = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
vid = sys.argv[-1].rsplit("v=", 1)[-1]
with open(os.path.join(daten, "pid-" + vid), "w") as f:
    f.write(str(os.getpid()))
with open(os.path.join(daten, "argumente-" + vid + ".json"), "w") as f:
    json.dump(sys.argv[1:], f)
pfad = os.path.join(daten, "szenarien", vid + ".json")
schritte = json.load(open(pfad, encoding="utf-8")) if os.path.exists(pfad) else []
for s in schritte:
    if "aus" in s:
        sys.stdout.buffer.write(s["aus"].encode("utf-8", "surrogateescape")); sys.stdout.flush()
    elif "fehler" in s:
        sys.stderr.buffer.write(s["fehler"].encode("utf-8", "surrogateescape")); sys.stderr.flush()
    elif "warte" in s:
        time.sleep(s["warte"])
    elif "kind" in s:
        k = subprocess.Popen(["sleep", "120"])
        with open(os.path.join(daten, "kind-" + vid), "w") as f:
            f.write(str(k.pid))
    elif "bis_datei" in s:
        while not os.path.exists(os.path.join(daten, s["bis_datei"])):
            time.sleep(0.02)
    elif "ende" in s:
        sys.exit(s["ende"])
sys.exit(0)
)PY";

// One job as an event showed it.
struct Gesehen {
    std::string id, stand, info, datei;
    double prozent = 0;
    bool operator==(const Gesehen&) const = default;
};

inline std::vector<Gesehen> liste_lesen(const std::string& text) {
    simdjson::dom::parser p;
    std::vector<Gesehen> liste;
    simdjson::dom::array folge = p.parse(text).get_array().value();
    for (simdjson::dom::element e : folge) {
        Gesehen g;
        g.id = std::string(e["id"].get_string().value());
        g.stand = std::string(e["stand"].get_string().value());
        g.info = std::string(e["info"].get_string().value());
        g.datei = std::string(e["datei"].get_string().value());
        // null stands for a value that is not finite
        g.prozent = e["prozent"].is_null() ? std::nan("") : e["prozent"].get_double().value();
        liste.push_back(std::move(g));
    }
    return liste;
}

inline std::ostream& operator<<(std::ostream& o, const Gesehen& g) {
    return o << "{" << g.id << " " << g.stand << " " << g.prozent << " '" << g.info << "' '" << g.datei << "'}";
}

struct LadeUmgebung : ::testing::Test {
    huelle::App app;
    std::shared_ptr<Zustand> z = std::make_shared<Zustand>();
    fs::path daten;

    std::mutex sperre;
    std::condition_variable signal;
    std::vector<std::string> ereignisse;  // payloads of "auftraege", in order

    void SetUp() override {
        char muster[] = "/tmp/zuvo-arbeiter-XXXXXX";
        ASSERT_NE(::mkdtemp(muster), nullptr);
        daten = muster;
        z->daten = daten;
        z->einst.ziel = (daten / "ziel").string();
        huelle::zustand_verwalten(app, z);
        app.ereignis_weg = [this](std::string name, std::string json) {
            ASSERT_EQ(name, "auftraege");
            std::lock_guard l(sperre);
            ereignisse.push_back(std::move(json));
            signal.notify_all();
        };
        const fs::path skript = daten / "werkzeuge" / "yt-dlp";
        datei(skript, falsches_yt_dlp);
        ::chmod(skript.c_str(), 0755);
        for (const char* name : {"ffmpeg", "ffprobe", "deno"}) datei(daten / "werkzeuge" / name, "");
    }
    void TearDown() override {
        // The App and its recorder must outlive the worker.
        EXPECT_TRUE(warten_bis([&] { return !laeuft(); }));
        fs::remove_all(daten);
    }

    void szenario(const std::string& id, const std::string& json) { datei(daten / "szenarien" / (id + ".json"), json); }

    bool laeuft() {
        std::lock_guard l(z->arbeit->sperre);
        return z->arbeit->laeuft;
    }

    static bool warten_bis(const std::function<bool()>& bedingung,
                           std::chrono::seconds frist = std::chrono::seconds(30)) {
        const auto ende = std::chrono::steady_clock::now() + frist;
        while (!bedingung()) {
            if (std::chrono::steady_clock::now() > ende) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Waits for an event that satisfies `bedingung`; gives its list.
    std::vector<Gesehen> ereignis_abwarten(const std::function<bool(const std::vector<Gesehen>&)>& bedingung) {
        std::unique_lock l(sperre);
        std::vector<Gesehen> treffer;
        std::size_t geprueft = 0;
        signal.wait_for(l, std::chrono::seconds(30), [&] {
            for (; geprueft < ereignisse.size(); ++geprueft) {
                auto liste = liste_lesen(ereignisse[geprueft]);
                if (bedingung(liste)) {
                    treffer = std::move(liste);
                    return true;
                }
            }
            return false;
        });
        return treffer;
    }

    std::vector<std::vector<Gesehen>> alle_ereignisse() {
        std::lock_guard l(sperre);
        std::vector<std::vector<Gesehen>> alle;
        for (const auto& e : ereignisse) alle.push_back(liste_lesen(e));
        return alle;
    }

    std::vector<Auftrag> auftraege() {
        std::lock_guard l(z->arbeit->sperre);
        return z->arbeit->auftraege;
    }

    // Queues waiting jobs and starts the worker as herunterladen does.
    void starten(const std::vector<Auftrag>& neue) {
        {
            std::lock_guard l(z->arbeit->sperre);
            z->arbeit->auftraege.insert(z->arbeit->auftraege.end(), neue.begin(), neue.end());
            ASSERT_FALSE(z->arbeit->laeuft);
            z->arbeit->laeuft = true;
        }
        ASSERT_TRUE(arbeiter_starten(app, z));
    }
    void ende_abwarten() { ASSERT_TRUE(warten_bis([&] { return !laeuft(); })); }
};

// A process that runs no more: gone, or a zombie that no one has reaped yet.
inline bool prozess_weg(const std::string& pid) {
    if (pid.empty()) return false;
    std::string stat = lesen("/proc/" + pid + "/stat");
    if (stat.empty()) return true;
    const auto klammer = stat.rfind(')');
    return klammer != std::string::npos && stat.size() > klammer + 2 && stat[klammer + 2] == 'Z';
}

}  // namespace zuvo::test
