#pragma once
// The generation dialog (resource 16001, "Make"): which file the Make command produces
// from the accepted separation, a separations file ('MSep'), a hybrid file ('MHyb') or
// a coloration file ('MCol'). OK stores the choice in the generation mode it was given;
// Cancel leaves it. Its position is kept under "Interface.Export.PositionDLOG".

#include "framework/panes/BaseADMDialog.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"

#include <cstdint>

class PushButtonPane;
class RadioButtonPane;

class KalidorGenerateDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16001;
    static constexpr const char* kPositionKey = "Interface.Export.PositionDLOG";
    enum Item : int32_t { kOK = 1, kCancel = 2, kSeparations = 3, kHybrid = 4, kColoration = 5, kFocus = 99 };
    // Modes of the dialog: 0 separations file, 1 coloration file, 2 hybrid file.
    enum Mode : int32_t { kModeSeparations = 0, kModeColoration = 1, kModeHybrid = 2 };

    // The generation mode of the running command (not owned).
    explicit KalidorGenerateDialog(GenerationMode& generationMode);
    ~KalidorGenerateDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    int32_t GetMode() const { return m_mode; }
    static int32_t ModeOf(GenerationMode code);
    static GenerationMode CodeOf(int32_t mode);

private:
    void DeletePanes();
    void Choose(int32_t mode);

    GenerationMode& m_generationMode;
    int32_t m_mode = kModeSeparations;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    RadioButtonPane* m_radios[3] = {};
};
