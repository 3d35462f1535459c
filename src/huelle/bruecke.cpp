// The bridge between the page and the shell: the injected script that defines
// the page's global object, the calls that come through it, and the events
// that go back.
#include <simdjson.h>

#include <cstdio>

#include "huelle/argumente.h"
#include "huelle/bruecke_skript.h"
#include "huelle/inneres.h"

namespace zuvo::huelle {

namespace {

// The injected script, bruecke.js, arrives as skript_vorlage. It defines
// window.__ZUVO__. Calls carry the per-run mark, which only this script knows,
// so no other document can call through the message handler. Arguments and
// results cross as JSON text: WebKit's own conversion loses key order.

std::string json_zeichenkette(std::string_view s) {
    std::string aus = "\"";
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fall
    // into the control branch; they pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': aus += "\\\""; break;
            case '\\': aus += "\\\\"; break;
            case '\n': aus += "\\n"; break;
            case '\r': aus += "\\r"; break;
            case '\t': aus += "\\t"; break;
            default:
                if (c < 0x20) {
                    char puffer[8];
                    std::snprintf(puffer, sizeof puffer, "\\u%04x", c);
                    aus += puffer;
                } else {
                    aus += static_cast<char>(c);
                }
        }
    }
    return aus + "\"";
}

std::string marke_neu() {
    guint8 zufall[24];
    // The upper bound is exclusive, so a byte takes values from 0 to 255. The hash then turns the
    // 24 bytes into 64 hex digits.
    for (auto& b : zufall) b = static_cast<guint8>(g_random_int_range(0, 256));
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, zufall, sizeof zufall);
    std::string m(hex);
    g_free(hex);
    return m;
}

// Builds a hash source as a Content-Security-Policy writes it; the single quotes belong to the
// syntax. The hash fits only these exact bytes, so the text must be final.
std::string sha256_quelle(const std::string& text) {
    guint8 digest[32];
    gsize laenge = sizeof digest;
    GChecksum* summe = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(summe, reinterpret_cast<const guchar*>(text.data()),
                      static_cast<gssize>(text.size()));
    // laenge goes in as the buffer size and comes back as the number of bytes written.
    g_checksum_get_digest(summe, digest, &laenge);
    g_checksum_free(summe);
    gchar* b64 = g_base64_encode(digest, laenge);
    std::string quelle = std::string("'sha256-") + b64 + "'";
    g_free(b64);
    return quelle;
}

// ---- replies: from any thread, answered on the main thread ----

struct Rueckweg {
    // Both members are references of our own, taken in sender_fuer and dropped there by the
    // deleter's idle callback.
    WebKitScriptMessageReply* antwort;
    JSCContext* js;
};

// One answer on its way to the main thread. The sender allocates it, rueckgabe_senden deletes it,
// and its share of weg keeps the WebKit objects alive in between.
struct Rueckgabe {
    std::shared_ptr<Rueckweg> weg;
    bool ok;
    std::string text;
};

gboolean rueckgabe_senden(gpointer daten) {
    auto* r = static_cast<Rueckgabe*>(daten);
    if (r->ok) {
        JSCValue* wert = jsc_value_new_string(r->weg->js, r->text.c_str());
        webkit_script_message_reply_return_value(r->weg->antwort, wert);
        g_object_unref(wert);
    } else {
        webkit_script_message_reply_return_error_message(r->weg->antwort, r->text.c_str());
    }
    // This may drop the last share of weg; the deleter then queues the release as a further idle
    // callback.
    delete r;
    return G_SOURCE_REMOVE;
}

std::function<void(bool, std::string)> sender_fuer(WebKitScriptMessageReply* antwort,
                                                   JSCContext* js) {
    auto weg = std::shared_ptr<Rueckweg>(
        new Rueckweg{webkit_script_message_reply_ref(antwort), JSC_CONTEXT(g_object_ref(js))},
        [](Rueckweg* w) {
            // Released by the last holder, which may be any thread: hand the
            // WebKit objects back to the main thread.
            g_idle_add(
                [](gpointer d) -> gboolean {
                    auto* w = static_cast<Rueckweg*>(d);
                    webkit_script_message_reply_unref(w->antwort);
                    g_object_unref(w->js);
                    delete w;
                    return G_SOURCE_REMOVE;
                },
                w);
        });
    return [weg](bool ok, std::string text) {
        // The Rueckgabe holds weg as well, so the release cannot be queued before the answer has
        // been delivered, even if the sending function is gone by then.
        g_idle_add(rueckgabe_senden, new Rueckgabe{weg, ok, std::move(text)});
    };
}

// ---- calls from the page ----

bool vom_eigenen_fenster(App& app, WebKitUserContentManager* inhalte) {
    Fenster& f = app.inneres->fenster;
    // The label is fixed here: a window configured under another label has its messages refused.
    if (!f.sicht || f.label != "main") return false;
    if (webkit_web_view_get_user_content_manager(f.sicht) != inhalte) return false;
    const char* uri = webkit_web_view_get_uri(f.sicht);
    // The URI is null before anything is loaded, and then the message is refused.
    return uri && g_str_has_prefix(uri, seiten_ursprung);
}

// Takes a JSON text holding four elements: mark, command, argument text and raw bytes. With "{}"
// third and null fourth, argumente is "{}" and roh stays false; with [65,66] fourth, roh is true
// and argumente is "AB", whatever the third holds. TRUE tells WebKit that the reply is dealt with
// here.
gboolean nachricht_erhalten(WebKitUserContentManager* inhalte, JSCValue* wert,
                            WebKitScriptMessageReply* antwort, gpointer daten) {
    auto& app = *static_cast<App*>(daten);
    constexpr const char* abgewiesen = "Nachricht abgewiesen";
    if (!vom_eigenen_fenster(app, inhalte) || !jsc_value_is_string(wert)) {
        webkit_script_message_reply_return_error_message(antwort, abgewiesen);
        return TRUE;
    }
    gchar* roh_text = jsc_value_to_string(wert);
    std::string text(roh_text);
    g_free(roh_text);

    simdjson::dom::parser parser;
    simdjson::dom::array teile;
    std::string_view marke, befehl;
    // The order matters: the size is checked before the elements are fetched, and the mark is
    // compared only after it was read as a string.
    if (parser.parse(text).get_array().get(teile) || teile.size() != 4 ||
        teile.at(0).get_string().get(marke) || marke != app.inneres->marke ||
        teile.at(1).get_string().get(befehl)) {
        webkit_script_message_reply_return_error_message(antwort, abgewiesen);
        return TRUE;
    }
    Aufruf aufruf;
    // Copied, because the view points into the parser, which ends with this function while the
    // call may live on.
    aufruf.befehl = std::string(befehl);
    aufruf.app = &app;
    simdjson::dom::array bytes;
    std::string_view argumente;
    if (!teile.at(3).get_array().get(bytes)) {
        aufruf.roh = true;
        for (auto b : bytes) {
            std::uint64_t wert_byte = 0;
            if (b.get_uint64().get(wert_byte) || wert_byte > 255) continue;
            aufruf.argumente += static_cast<char>(wert_byte);
        }
    } else if (!teile.at(2).get_string().get(argumente)) {
        // If the third element is no string either, argumente stays empty, which argumente_lesen
        // rejects as no JSON object.
        aufruf.argumente = std::string(argumente);
    }
    // From here the channel owns the reply: a handler may answer later from another thread, and
    // dropping the call rejects it.
    aufruf.weg = antwortweg(aufruf.befehl, sender_fuer(antwort, jsc_value_get_context(wert)));
    aufruf_verteilen(std::move(aufruf));
    return TRUE;
}

// ---- events to the page ----

gboolean ereignisse_ausliefern(gpointer daten) {
    auto& in = *static_cast<App*>(daten)->inneres;
    std::deque<std::pair<std::string, std::string>> stapel;
    {
        std::lock_guard l(in.sicht_sperre);
        // Cleared under the lock that also guards the queue, so an event added after the swap
        // schedules a new wake-up.
        in.geweckt = false;
        // Events stay queued while the page is not ready; seite_bereit_setzen schedules the next
        // delivery.
        if (!in.seite_bereit || in.beendet) return G_SOURCE_REMOVE;
        // Taking the whole queue at once lets the script be built without the lock, so senders do
        // not wait for it.
        stapel.swap(in.ereignisse);
    }
    if (stapel.empty() || !in.fenster.sicht) return G_SOURCE_REMOVE;
    // One evaluation per wake-up keeps the order and spares round trips.
    std::string skript;
    for (const auto& [name, json] : stapel)
        skript += "window.__ZUVO_AUSLIEFERN__(" + json_zeichenkette(name) + "," +
                  json_zeichenkette(json) + ");\n";
    webkit_web_view_evaluate_javascript(in.fenster.sicht, skript.c_str(),
                                        static_cast<gssize>(skript.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return G_SOURCE_REMOVE;
}

// Never blocks: the download worker sends with the job lock held.
void ereignis_einreihen(App& app, std::string name, std::string json) {
    auto& in = *app.inneres;
    std::lock_guard l(in.sicht_sperre);
    if (in.beendet) return;
    in.ereignisse.emplace_back(std::move(name), std::move(json));
    // geweckt keeps at most one delivery pending: three events sent before the main loop runs give
    // one callback and one script with three calls. Before the page is ready they only pile up.
    if (!in.geweckt && in.seite_bereit) {
        in.geweckt = true;
        g_idle_add(ereignisse_ausliefern, &app);
    }
}

void seite_bereit_setzen(App& app) {
    auto& in = *app.inneres;
    std::lock_guard l(in.sicht_sperre);
    if (in.seite_bereit) return;
    in.seite_bereit = true;
    // geweckt can still be set from before a reload; that pending callback then finds the page
    // ready and delivers the queue itself.
    if (!in.geweckt && !in.ereignisse.empty()) {
        in.geweckt = true;
        g_idle_add(ereignisse_ausliefern, &app);
    }
}

}  // namespace

void bruecke_einrichten(App& app, WebKitUserContentManager* inhalte) {
    auto& in = *app.inneres;
    in.marke = marke_neu();
    in.skript = skript_vorlage;
    // 7 is the length of the placeholder. The template must contain it, since replace throws when
    // find returns npos; only the first occurrence is replaced.
    in.skript.replace(in.skript.find("@MARKE@"), 7, in.marke);
    // Hashed after the mark is in place, so that the hash matches the script as injected.
    in.skript_hash = sha256_quelle(in.skript);

    WebKitUserScript* skript = webkit_user_script_new(
        in.skript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(inhalte, skript);
    webkit_user_script_unref(skript);
    webkit_user_content_manager_register_script_message_handler_with_reply(inhalte, "zuvo",
                                                                          nullptr);
    // The detail after the colons must equal the handler name registered above. The signal and the
    // hook below both keep the address of app, so it must outlive them.
    g_signal_connect(inhalte, "script-message-with-reply-received::zuvo",
                     G_CALLBACK(nachricht_erhalten), &app);
    app.ereignis_weg = [&app](std::string name, std::string json) {
        ereignis_einreihen(app, std::move(name), std::move(json));
    };
}

void bruecke_seite_neu(App& app) {
    std::lock_guard l(app.inneres->sicht_sperre);
    // Queued events are kept and go to the new page once it listens. A delivery already pending
    // finds the flag false and leaves them alone.
    app.inneres->seite_bereit = false;
}

void bruecke_beenden(App& app) {
    std::lock_guard l(app.inneres->sicht_sperre);
    // Set under the queue's lock: later events are dropped on arrival, and a delivery still
    // pending returns before it uses the view.
    app.inneres->beendet = true;
    app.inneres->ereignisse.clear();
}

// Returns true when the call was one of these two and has been answered; aufruf_verteilen offers
// it to the plug-ins otherwise. No listener is recorded here, since events go to the page's one
// delivery function whatever their name.
bool ereignis_befehl(const Aufruf& aufruf) {
    if (aufruf.befehl == "plugin:event|listen") {
        // The page's first listener says it is ready for the queued events.
        seite_bereit_setzen(*aufruf.app);
        antworten(aufruf, "null");
        return true;
    }
    if (aufruf.befehl == "plugin:event|unlisten") {
        antworten(aufruf, "null");
        return true;
    }
    return false;
}

}  // namespace zuvo::huelle
