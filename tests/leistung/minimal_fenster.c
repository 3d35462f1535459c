/* The floor for the memory comparison: a bare WebKitGTK window of Zuvo's size showing a
   static page, with an ephemeral context like Zuvo's. Prints "bereit" once the page has loaded,
   and, like Zuvo's test build under ZUVO_ZEITMESSUNG, "erste-darstellung <ms since process
   start>" on standard error for the first frame drawn after that. */
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static long ms_seit_prozessstart(void) {
    char text[1024] = {0};
    FILE *stat = fopen("/proc/self/stat", "r");
    if (!stat) return -1;
    size_t laenge = fread(text, 1, sizeof text - 1, stat);
    fclose(stat);
    text[laenge] = '\0';
    const char *rest = strrchr(text, ')');
    unsigned long long start = 0;
    if (!rest || sscanf(rest + 1, " %*c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                        &start) != 1)
        return -1;
    struct timespec jetzt;
    clock_gettime(CLOCK_BOOTTIME, &jetzt);
    return lround((jetzt.tv_sec + jetzt.tv_nsec / 1e9 - start / (double)sysconf(_SC_CLK_TCK)) * 1000.0);
}

static gulong nach_zeichnen;

static void gezeichnet(GdkFrameClock *uhr, gpointer daten) {
    (void)daten;
    g_signal_handler_disconnect(uhr, nach_zeichnen);
    fprintf(stderr, "erste-darstellung %ld\n", ms_seit_prozessstart());
    fflush(stderr);
}

static void geladen(WebKitWebView *ansicht, WebKitLoadEvent ereignis, gpointer daten) {
    (void)daten;
    if (ereignis == WEBKIT_LOAD_FINISHED) {
        printf("bereit\n");
        fflush(stdout);
        GdkFrameClock *uhr = gtk_widget_get_frame_clock(GTK_WIDGET(ansicht));
        if (uhr) {
            nach_zeichnen = g_signal_connect(uhr, "after-paint", G_CALLBACK(gezeichnet), NULL);
            gtk_widget_queue_draw(GTK_WIDGET(ansicht));
        }
    }
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    GtkWidget *fenster = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(fenster), 1280, 840);
    WebKitWebsiteDataManager *daten = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext *kontext = webkit_web_context_new_with_website_data_manager(daten);
    GtkWidget *ansicht = webkit_web_view_new_with_context(kontext);
    g_signal_connect(ansicht, "load-changed", G_CALLBACK(geladen), NULL);
    gtk_container_add(GTK_CONTAINER(fenster), ansicht);
    g_signal_connect(fenster, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(ansicht),
        "<!doctype html><html><head><meta charset=utf-8><title>Leer</title></head>"
        "<body style='background:#f3ede2;font:14px sans-serif'><p>Statische Seite.</p></body></html>",
        "about:blank");
    gtk_widget_show_all(fenster);
    gtk_main();
    return 0;
}
