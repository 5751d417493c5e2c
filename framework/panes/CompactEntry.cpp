/*
 * Puts a shared style sheet with thin padding and no minimum size on a single-line entry and then
 * has it laid out again.
 */
#include "framework/panes/CompactEntry.h"

#include <gtk/gtk.h>
#include <wx/textctrl.h>

namespace {

GtkCssProvider* CompactStyle()
{
    // One provider for every compact entry of the process; it lives as long as it.
    static GtkCssProvider* const style = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, "entry { padding: 0 2px; min-height: 0; min-width: 0; }",
                                        -1, nullptr);
        return provider;
    }();
    return style;
}

} // namespace

void MakeEntryCompact(wxControl* item)
{
    // A null item fails the cast as well and is left alone.
    auto* text = dynamic_cast<wxTextCtrl*>(item);
    if (!text || text->IsMultiLine())
        return;
    auto* widget = static_cast<GtkWidget*>(static_cast<void*>(text->GetHandle()));
    if (!widget || !GTK_IS_ENTRY(widget))
        return;
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(CompactStyle()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // A width of 0 characters replaces the default width that -1 stands for, which would keep the
    // entry wide.
    gtk_entry_set_width_chars(GTK_ENTRY(widget), 0);
    gtk_widget_queue_resize(widget);
}
