// The monitor's texts: one block of entries per language, chosen by the stored
// "General.Languaje" number through the family's one table (framework/host/module).

#include "plugins/fenlow/FenlowPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/StoredLanguages.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"

#include <wx/intl.h>

namespace {

// The texts of one language. They are picked by position alone, so each block needs all 13 in the
// same order. A block with fewer still compiles, but its last pointers are null and must not reach
// std::string. A comma lost between two literals joins them and moves every later text up by one.
struct Block
{
    // Matched against the start of a locale's canonical name, so it has to be in lower case.
    const char* code; // two-letter language code
    const char* entries[13];
};
// Entries 1 .. 6, then 20 .. 25, then 30.
constexpr Block kBlocks[] = {
    {"en",
     {"Done", "Cancel", "Activated", "Deactivated",
      "Automatic rapport:", "This module enables or disables automatic rapport when using the Move tool.",
      "The module requires read automatic rapport information. This action clear document history. Do you "
      "want "
      "to continue?",
      "Unable to save move offset because filters are disabled. You must undo the move action.",
      "Unable to read automatic rapport information because filters are disabled.",
      "Unable to update move offsets because filters are disabled.",
      "It is not possible use automatic rapport moving more than one layer at time.",
      "It is not possible use automatic rapport moving a alpha channel.", "Unknown error."}},
    {"es",
     {"Aceptar", "Cancelar", "Activado", "Desactivado", "Rapport automático:",
      "Este módulo activa o desactiva el rapport automático al usar la herramienta Mover.",
      "El módulo necesita leer la información de rapport automático. Esta acción borra el historial del "
      "documento. ¿Desea continuar?",
      "No se puede guardar el desplazamiento porque los filtros están desactivados. Debe deshacer el "
      "movimiento.",
      "No se puede leer la información de rapport automático porque los filtros están desactivados.",
      "No se pueden actualizar los desplazamientos porque los filtros están desactivados.",
      "No es posible usar el rapport automático moviendo más de una capa a la vez.",
      "No es posible usar el rapport automático moviendo un canal alfa.", "Error desconocido."}},
    {"it",
     {"Fatto", "Annulla", "Attivato", "Disattivato", "Rapporto automatico:",
      "Questo modulo attiva o disattiva il rapporto automatico con lo strumento Sposta.",
      "Il modulo deve leggere le informazioni del rapporto automatico. Questa azione cancella la cronologia "
      "del "
      "documento. Continuare?",
      "Impossibile salvare lo spostamento perché i filtri sono disattivati. Annullare lo spostamento.",
      "Impossibile leggere le informazioni del rapporto automatico perché i filtri sono disattivati.",
      "Impossibile aggiornare gli spostamenti perché i filtri sono disattivati.",
      "Non è possibile usare il rapporto automatico spostando più di un livello alla volta.",
      "Non è possibile usare il rapporto automatico spostando un canale alfa.", "Errore sconosciuto."}},
    {"pt",
     {"Concluído", "Cancelar", "Ativado", "Desativado",
      "Rapport automático:", "Este módulo ativa ou desativa o rapport automático ao usar a ferramenta Mover.",
      "O módulo precisa ler as informações de rapport automático. Esta ação apaga o histórico do documento. "
      "Deseja continuar?",
      "Não é possível guardar o deslocamento porque os filtros estão desativados. Desfaça o movimento.",
      "Não é possível ler as informações de rapport automático porque os filtros estão desativados.",
      "Não é possível atualizar os deslocamentos porque os filtros estão desativados.",
      "Não é possível usar o rapport automático movendo mais de uma camada de cada vez.",
      "Não é possível usar o rapport automático movendo um canal alfa.", "Erro desconhecido."}},
    {"ca",
     {"Fet", "Cancel·la", "Activat", "Desactivat",
      "Rapport automàtic:", "Aquest mòdul activa o desactiva el rapport automàtic en usar l'eina Moure.",
      "El mòdul ha de llegir la informació de rapport automàtic. Aquesta acció esborra l'historial del "
      "document. Voleu continuar?",
      "No es pot desar el desplaçament perquè els filtres estan desactivats. Heu de desfer el moviment.",
      "No es pot llegir la informació de rapport automàtic perquè els filtres estan desactivats.",
      "No es poden actualitzar els desplaçaments perquè els filtres estan desactivats.",
      "No és possible usar el rapport automàtic movent més d'una capa alhora.",
      "No és possible usar el rapport automàtic movent un canal alfa.", "Error desconegut."}},
    {"de",
     {"Fertig", "Abbrechen", "Aktiviert", "Deaktiviert", "Automatischer Rapport:",
      "Dieses Modul schaltet den automatischen Rapport beim Verschieben-Werkzeug ein oder aus.",
      "Das Modul muss die Angaben zum automatischen Rapport lesen. Dabei wird das Protokoll des Dokuments "
      "gelöscht. Fortfahren?",
      "Der Versatz kann nicht gespeichert werden, weil die Filter deaktiviert sind. Machen Sie die "
      "Verschiebung "
      "rückgängig.",
      "Die Angaben zum automatischen Rapport können nicht gelesen werden, weil die Filter deaktiviert sind.",
      "Die Versätze können nicht aktualisiert werden, weil die Filter deaktiviert sind.",
      "Der automatische Rapport ist nicht möglich, wenn mehrere Ebenen zugleich verschoben werden.",
      "Der automatische Rapport ist nicht möglich, wenn ein Alphakanal verschoben wird.",
      "Unbekannter Fehler."}},
    {"fr",
     {"Terminé", "Annuler", "Activé", "Désactivé", "Rapport automatique :",
      "Ce module active ou désactive le rapport automatique avec l'outil Déplacement.",
      "Le module doit lire les informations de rapport automatique. Cette action efface l'historique du "
      "document. Voulez-vous continuer ?",
      "Impossible d'enregistrer le décalage car les filtres sont désactivés. Annulez le déplacement.",
      "Impossible de lire les informations de rapport automatique car les filtres sont désactivés.",
      "Impossible de mettre à jour les décalages car les filtres sont désactivés.",
      "Impossible d'utiliser le rapport automatique en déplaçant plusieurs calques à la fois.",
      "Impossible d'utiliser le rapport automatique en déplaçant une couche alpha.", "Erreur inconnue."}},
};

// Goes from the stored number to a wx language, from there to its canonical name, and from the
// name's first two letters to a block. Each step may come up empty, and the result is then the
// English block. The reference points into the constant table, so it stays valid for the whole
// run.
const Block& BlockOf(int32_t storedLanguage)
{
    int32_t language = StoredLanguageToWx(storedLanguage);
    // The system's language may be unknown to wx as well, which is why the value is tested again
    // below.
    if (language == wxLANGUAGE_UNKNOWN)
        language = wxLocale::GetSystemLanguage();
    // wxLANGUAGE_DEFAULT and wxLANGUAGE_UNKNOWN are the two lowest values, so "greater than" lets
    // through real languages only. The lookup can still give null for a language that wx has no
    // entry for.
    const wxLanguageInfo* info =
        language > wxLANGUAGE_UNKNOWN ? wxLocale::GetLanguageInfo(language) : nullptr;
    // An empty name is fine for the loop below: compare at position 0 does not throw on an empty
    // string, it just matches no code.
    const std::string name = info ? info->CanonicalName.utf8_string() : std::string();
    // Only the language part counts, not the region: "de_AT" and "de_CH" both take the "de" block,
    // and "pt_BR" takes "pt".
    for (const Block& b : kBlocks)
        if (name.compare(0, 2, b.code) == 0)
            return b;
    // The fallback is whatever block stands first, so English has to stay at the head of the
    // table.
    return kBlocks[0];
}

} // namespace

// Entries count from 1 and the array from 0: entry 3 is index 2, "Activado" in the Spanish block.
std::string FenlowDialogText(int entry, int32_t storedLanguage)
{
    // The range is tested first, so a number outside 1 to 6 gives an empty text without any
    // language lookup. Without the upper limit, entry 7 would return the first message text.
    return entry >= 1 && entry <= 6 ? BlockOf(storedLanguage).entries[entry - 1] : std::string();
}

// Unlike the dialog texts, a number out of range still gives something to show, the unknown error
// text.
std::string FenlowMessageText(int n, int32_t storedLanguage)
{
    // n = 1 .. 5 are entries 21 .. 25, 6 is entry 20; anything else entry 30.
    const Block& b = BlockOf(storedLanguage);
    // Index 6 holds entry 20, so entry 21 is at index 7: n = 1 gives 6 + 1 = 7, and n = 5 gives
    // 11, the alpha channel text.
    if (n >= 1 && n <= 5)
        return b.entries[6 + n];
    // Index 12 is the last text of a block. Zero and negative numbers end here too, since the test
    // above has a lower limit.
    return n == 6 ? b.entries[6] : b.entries[12];
}

// Takes no language, because the name is the same in all of them.
std::string FenlowMessageCaption()
{
    return "Cv Fenlow";
}

// The result can be handed straight to the text functions above. Zero stands for no file and for
// no such value in it, and a stored 0 looks the same to the caller.
int32_t FenlowStoredLanguage()
{
    NPath path = NPath::GetAppDataFolder();
    path.Append(NString("com.Tavorin.Corvana.xml"));
    // Only read: a missing family file is not made here.
    if (!NFile(path).Exists())
        return 0;
    // Reached only when the file was there a moment ago, so the check has to stay ahead of this
    // line.
    CStPrefFileXML preferences(path);
    int32_t value = 0;
    // The return value decides, not the number: value counts only when the read reports success.
    return PrefGetLong("General.Languaje", &value) ? value : 0;
}
