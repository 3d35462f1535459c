/* The floor for the memory comparison: a bare WebKitGTK window of Zuvo's size showing a
   static page, with an ephemeral context like Zuvo's. Prints "bereit" once the page has loaded. */
#include <stdio.h>
#include <webkit2/webkit2.h>

static void geladen(WebKitWebView *ansicht, WebKitLoadEvent ereignis, gpointer daten) {
    (void)ansicht; (void)daten;
    if (ereignis == WEBKIT_LOAD_FINISHED) {
        printf("bereit\n");
        fflush(stdout);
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
