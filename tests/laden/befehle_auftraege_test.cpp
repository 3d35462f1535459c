// The download request reader and the rules of the settings and job commands.
#include "main/befehle_auftraege.h"

#include <gtest/gtest.h>

#include "huelle/argumente.h"
#include "lade_hilfe.h"
#include "main/befehlskoerper.h"

namespace zuvo {
namespace {

// Reads download requests in both accepted forms and checks the exact error texts, which go on to
// the caller as part of the command's error.
TEST(LadenNeu, ObjektOderListeSonstDerGanzeAufrufScheitert) {
    struct Fall {
        std::string videos;
        std::string fehler;  // "" when it reads
        std::size_t anzahl = 0;
    };
    // In an object the order of keys is free and an unknown key is ignored, but a missing,
    // repeated or null field is an error. A list needs exactly three strings. A bad second element
    // fails the call although the first was fine.
    const Fall faelle[] = {
        {R"([])", "", 0},
        {R"([{"id":"a","titel":"b","ordner":"c","mehr":1},["d","e","f"]])", "", 2},
        {R"([{"ordner":"c","titel":"b","id":"a"}])", "", 1},
        {R"([{"id":"a","titel":"b"}])", "missing field `ordner`"},
        {R"([["a","b","c"],{"id":"a","titel":"b","ordner":null}])", "invalid type: null, expected a string"},
        {R"([{"id":"a","titel":"b","ordner":"c","id":"x"}])", "duplicate field `id`"},
        {R"([["a","b"]])", "invalid length 2, expected struct Neu with 3 elements"},
        {R"([["a","b","c","d"]])", "invalid length 4, expected struct Neu with 3 elements"},
        {R"([5])", "invalid type: integer `5`, expected struct Neu"},
        {R"([null])", "invalid type: null, expected struct Neu"},
        {R"(["abcdefghijk"])", R"(invalid type: string "abcdefghijk", expected struct Neu)"},
    };
    for (const Fall& f : faelle) {
        simdjson::dom::parser p;
        auto neue = neue_lesen(p.parse(f.videos).get_array().value());
        EXPECT_EQ(neue.fehler, f.fehler) << f.videos;
        if (f.fehler.empty()) {
            ASSERT_TRUE(neue) << f.videos;
            EXPECT_EQ(neue->size(), f.anzahl);
        }
    }
    simdjson::dom::parser p;
    auto zwei = neue_lesen(p.parse(std::string(R"([{"id":"a","titel":"b","ordner":"c"},["d","e","f"]])")).get_array().value());
    ASSERT_TRUE(zwei);
    // In the list form the position decides: id, then title, then folder.
    EXPECT_EQ((*zwei)[1].id, "d");
    EXPECT_EQ((*zwei)[1].titel, "e");
    EXPECT_EQ((*zwei)[1].ordner, "f");
}

// Shows how sent settings are merged into the old ones, with a different rule per field.
TEST(LadenEinstellungenSetzen, RegelnJeFeld) {
    struct Fall {
        Einstellungen gesendet;
        Einstellungen erwartet;
    };
    // The old values differ from the fallbacks, so the result tells which rule was applied: an
    // unknown login such as "Firefox" keeps "edge", but an unknown quality such as "mp4" becomes
    // "beste" and not the old "ton".
    const Einstellungen vorher{"kanal-alt", "/alt", "edge", "ton", false};
    // The channel sent along is ignored in all rows. The target loses the white space at both
    // ends, including the wide blank U+3000 and the no-break space, while the blank inside "/a b"
    // stays.
    const Fall faelle[] = {
        {{"x", "  /Filme  ", "firefox", "schnitt", true}, {"kanal-alt", "/Filme", "firefox", "schnitt", true}},
        {{"", "   ", "Firefox", "mp4", false}, {"kanal-alt", "", "edge", "beste", false}},
        {{"", "\u3000/a b\u00a0\t", "edge ", "Beste", true}, {"kanal-alt", "/a b", "edge", "beste", true}},
        {{"", "", "chrome", "ton", true}, {"kanal-alt", "", "chrome", "ton", true}},
        {{"", "", "opera", "", true}, {"kanal-alt", "", "opera", "beste", true}},
        {{"", "", "keine", "beste", true}, {"kanal-alt", "", "keine", "beste", true}},  // the defaults of a missing key
    };
    for (const Fall& f : faelle) {
        Einstellungen e = vorher;
        einstellungen_uebernehmen(e, f.gesendet);
        EXPECT_EQ(e.kanal, f.erwartet.kanal);
        EXPECT_EQ(e.ziel, f.erwartet.ziel) << f.gesendet.ziel;
        EXPECT_EQ(e.anmeldung, f.erwartet.anmeldung) << f.gesendet.anmeldung;
        EXPECT_EQ(e.qualitaet, f.erwartet.qualitaet) << f.gesendet.qualitaet;
        EXPECT_EQ(e.unterordner, f.erwartet.unterordner);
    }
}

using LadenBefehle = test::LadeUmgebung;

// The answer and the file must both hold the merged settings and not the ones sent, so the file is
// read back and parsed.
TEST_F(LadenBefehle, EinstellungenSetzenSpeichertUndAntwortet) {
    z->einst = {"mein-kanal", "/alt", "edge", "ton", true};
    auto antwort = befehl_einstellungen_setzen(*z, {"x", "  /neu  ", "Firefox", "mp4", false});
    ASSERT_TRUE(antwort);
    const std::string erwartet =
        R"({"kanal":"mein-kanal","ziel":"/neu","anmeldung":"edge","qualitaet":"beste","unterordner":false})";
    EXPECT_EQ(*antwort, erwartet);
    auto gespeichert = einstellungen_aus_text(test::lesen(einstellungen_datei(daten)));
    ASSERT_TRUE(gespeichert);
    EXPECT_EQ(gespeichert->ziel, "/neu");
    EXPECT_EQ(gespeichert->qualitaet, "beste");
}

// Covers which requests become jobs: an id needs 11 bytes and must not belong to a job that is
// waiting or loading. Ended jobs do not block their id.
TEST(LadenAuftraegeAnhaengen, IdsUndUnterordner) {
    auto auftrag = [](std::string id, std::string stand) {
        Auftrag a;
        a.id = std::move(id);
        a.stand = std::move(stand);
        return a;
    };
    std::vector<Auftrag> liste = {auftrag("fertig00001", "fertig"), auftrag("laeuft00001", "laedt"),
                                  auftrag("wartet00001", "wartet"), auftrag("abbruch0001", "abgebrochen")};
    const std::vector<Neu> neue = {
        {"fertig00001", "F", "o"},  // ended: a second job with that id
        {"laeuft00001", "L", "o"},  // loading: skipped
        {"wartet00001", "W", "o"},  // waiting: skipped
        {"abbruch0001", "A", "o"},
        {"zehn000001", "z", "o"},     // 10 bytes
        {"zwoelf000001", "z", "o"},  // 12 bytes
        {"\u00e4lf00000001", "u", "o"},  // 11 characters, 12 bytes
        {"doppelt0001", "D1", "eins"},
        {"doppelt0001", "D2", "zwei"},  // this call's own job counts
    };
    // Of nine requests three are added. Two ids are still active, three have the wrong length in
    // bytes, and the second "doppelt0001" meets the first one, which already waits in the list.
    auftraege_anhaengen(liste, neue, true);
    std::vector<std::string> ids;
    for (const Auftrag& a : liste) ids.push_back(a.id + "/" + a.stand);
    EXPECT_EQ(ids, (std::vector<std::string>{"fertig00001/fertig", "laeuft00001/laedt", "wartet00001/wartet",
                                             "abbruch0001/abgebrochen", "fertig00001/wartet", "abbruch0001/wartet",
                                             "doppelt0001/wartet"}));
    // The last job comes from the first of the two equal requests, so its title is "D1"; the later
    // one changes nothing in it.
    const Auftrag& neu = liste.back();
    EXPECT_EQ(neu.titel, "D1");
    EXPECT_EQ(neu.ordner, "eins");
    EXPECT_EQ(neu.prozent, 0.0);
    EXPECT_EQ(neu.info, "");
    EXPECT_EQ(neu.datei, "");

    std::vector<Auftrag> ohne;
    // With subfolders switched off the requested folder is dropped, and the job's empty ordner
    // means the target itself.
    auftraege_anhaengen(ohne, {{"aaaaaaaaaaa", "t", "Ordner"}}, false);
    ASSERT_EQ(ohne.size(), 1u);
    EXPECT_EQ(ohne[0].ordner, "");
}

// The first element alone would be valid. All of them have to be read before the first is queued,
// or the failed call would leave half a request in the list and a worker running.
TEST_F(LadenBefehle, HerunterladenMitFehlerhaftemElementReihtNichtsEin) {
    simdjson::dom::parser p;
    auto antwort = befehl_herunterladen(
        app, *z, p.parse(std::string(R"([["aaaaaaaaaa1","t","o"],{"id":"aaaaaaaaaa2","titel":"t"}])")).get_array().value());
    ASSERT_FALSE(antwort);
    EXPECT_EQ(antwort.fehler, huelle::text_ungueltiger_wert("herunterladen", "videos", "missing field `ordner`"));
    EXPECT_TRUE(auftraege().empty());
    EXPECT_FALSE(laeuft());
}

// No worker runs here, so the states change through the two commands alone. Clearing up removes
// the ended jobs and stopping marks the unfinished ones, and both answer with the whole list.
TEST_F(LadenBefehle, StoppenUndAufraeumen) {
    EXPECT_EQ(*befehl_stoppen(*z), "[]");
    const char* staende[] = {"fertig", "wartet", "fehler", "laedt", "abgebrochen"};
    for (const char* s : staende) {
        Auftrag a;
        a.id = std::string("id-") + s;
        a.stand = s;
        a.prozent = 12.5;
        a.info = "info";
        z->arbeit->auftraege.push_back(a);
    }
    // Of the five states "wartet" and "laedt" remain, in their old order.
    auto aufgeraeumt = test::liste_lesen(*befehl_aufraeumen(*z));
    ASSERT_EQ(aufgeraeumt.size(), 2u);
    EXPECT_EQ(aufgeraeumt[0].stand, "wartet");
    EXPECT_EQ(aufgeraeumt[1].stand, "laedt");

    // Five more jobs join the two left over, which gives seven. The stop changes the four that
    // wait or load, while "fertig", "fehler" and the one already "abgebrochen" stay as they were.
    for (const char* s : staende) {
        Auftrag a;
        a.id = std::string("id-") + s;
        a.stand = s;
        z->arbeit->auftraege.push_back(a);
    }
    auto gestoppt = test::liste_lesen(*befehl_stoppen(*z));
    std::vector<std::string> nachher;
    for (const auto& g : gestoppt) nachher.push_back(g.stand);
    EXPECT_EQ(nachher, (std::vector<std::string>{"abgebrochen", "abgebrochen", "fertig", "abgebrochen", "fehler",
                                                 "abgebrochen", "abgebrochen"}));
    EXPECT_EQ(gestoppt[0].prozent, 12.5);  // the rest of a stopped job stays
    EXPECT_EQ(gestoppt[0].info, "info");
    // After the stop no job is waiting or loading, so clearing up empties the list.
    EXPECT_EQ(*befehl_aufraeumen(*z), "[]");
}

}  // namespace
}  // namespace zuvo
