// The merge's map: storing, finding, growing, taking out.
#include "kanal/videokarte.h"

#include <gtest/gtest.h>

#include <string>

#include "kanal/abruf.h"

namespace zuvo::kanal {
namespace {

// Padding to 11 with a character that is no digit keeps the ids distinct: 1 gives vid1_______ and
// 10 gives vid10______. A number of more than eight digits would be cut.
std::string id_nummer(int n) {
    std::string id = "vid" + std::to_string(n);
    id.resize(11, '_');
    return id;
}

TEST(KanalVideokarte, SpeichertFindetUndWaechst) {
    Videokarte karte;
    constexpr int anzahl = 5000;  // several growths from the first table of 16
    for (int n = 0; n < anzahl; ++n) {
        auto [v, neu] = video_platz(karte, id_nummer(n));
        ASSERT_TRUE(neu) << n;
        EXPECT_EQ(v->id, id_nummer(n));
        EXPECT_EQ(v->titel, "");
        // The number is left in the video, so the second pass shows that each id leads to its own
        // entry and not merely to some entry.
        v->dauer = static_cast<std::uint64_t>(n);
    }
    // At least two slots per stored video: 5000 videos need 10000 or more.
    EXPECT_GE(karte.plaetze.size(), 2u * anzahl);
    for (int n = 0; n < anzahl; ++n) {
        auto [v, neu] = video_platz(karte, id_nummer(n));
        EXPECT_FALSE(neu) << n;
        EXPECT_EQ(v->dauer, static_cast<std::uint64_t>(n));
    }
    EXPECT_EQ(karte.werte.size(), static_cast<std::size_t>(anzahl));
}

TEST(KanalVideokarte, IdsGleichenAnfangsUndBeliebigerBytes) {
    Videokarte karte;
    // The ids share beginnings or ends, hold NUL or non-ASCII bytes, or are not 11 bytes long. The
    // explicit length is needed for the NUL bytes, since a plain literal would end at the first
    // one.
    const std::string ids[] = {"aaaaaaaaaaa", "aaaaaaaaaab", "baaaaaaaaaa", std::string("\0\0\0\0\0\0\0\0\0\0\0", 11),
                               "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4x", "kurz", ""};
    for (const std::string& id : ids) EXPECT_TRUE(video_platz(karte, id).second) << id;
    for (const std::string& id : ids) EXPECT_EQ(video_platz(karte, id).first->id, id);
    EXPECT_EQ(karte.werte.size(), std::size(ids));
}

TEST(KanalVideokarte, ReservierenBehaeltDenInhalt) {
    Videokarte karte;
    // Filled before the reservation, so the lookup below proves that the entry can still be found
    // in the larger table.
    video_platz(karte, "aaaaaaaaaaa").first->titel = "eins";
    videokarte_reservieren(karte, 1000);
    EXPECT_GE(karte.plaetze.size(), 2000u);
    EXPECT_GE(karte.werte.capacity(), 1000u);
    auto [v, neu] = video_platz(karte, "aaaaaaaaaaa");
    EXPECT_FALSE(neu);
    EXPECT_EQ(v->titel, "eins");
}

TEST(KanalVideokarte, EntnehmenNurEinmal) {
    Videokarte karte;
    EXPECT_EQ(video_entnehmen(karte, "aaaaaaaaaaa"), nullptr);
    // The dauer is one more than the number, so id 7 carries 8.
    for (int n = 0; n < 100; ++n) video_platz(karte, id_nummer(n)).first->dauer = static_cast<std::uint64_t>(n) + 1;
    Video* v = video_entnehmen(karte, id_nummer(7));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->dauer, 8u);
    EXPECT_EQ(video_entnehmen(karte, id_nummer(7)), nullptr);
    // Numbers 0 to 99 were stored, so 100 was never there.
    EXPECT_EQ(video_entnehmen(karte, id_nummer(100)), nullptr);
    // The others stay findable past the taken-out slot, also after a growth.
    for (int n = 100; n < 300; ++n) video_platz(karte, id_nummer(n));
    for (int n = 0; n < 100; ++n) {
        if (n == 7) continue;
        Video* w = video_entnehmen(karte, id_nummer(n));
        ASSERT_NE(w, nullptr) << n;
        EXPECT_EQ(w->dauer, static_cast<std::uint64_t>(n) + 1);
    }
}

TEST(KanalVideokarte, VideosInReihenfolge) {
    Videokarte karte;
    // Stored as c, a, b but asked for as b, c, a, so neither the order of storing nor that of the
    // alphabet can pass.
    for (const char* id : {"ccccccccccc", "aaaaaaaaaaa", "bbbbbbbbbbb"})
        video_platz(karte, id).first->titel = std::string("T") + id[0];
    // An id twice and one not in the map: each video once, the unknown passed over.
    const auto videos = videos_in_reihenfolge({"bbbbbbbbbbb", "zzzzzzzzzzz", "ccccccccccc", "bbbbbbbbbbb", "aaaaaaaaaaa"},
                                              karte);
    ASSERT_EQ(videos.size(), 3u);
    EXPECT_EQ(videos[0].id, "bbbbbbbbbbb");
    EXPECT_EQ(videos[0].titel, "Tb");
    EXPECT_EQ(videos[1].id, "ccccccccccc");
    EXPECT_EQ(videos[2].id, "aaaaaaaaaaa");
    EXPECT_EQ(videos[2].titel, "Ta");
}

}  // namespace
}  // namespace zuvo::kanal
