/*
 * Builds a model from parsed XML or from a file, owns its panels and writes everything back. The
 * constructors that read first set the default attributes, then ReadModel turns the "Panel"
 * children into panel objects and takes those children out of the inherited record. WriteXML
 * reverses this: the base class writes what the record still holds, and an element for each panel
 * follows. Copying makes new panel objects, so two models share none.
 */
#include "support/drapescope/NDrapescopeData.h"
#include "libs/utilities/Boundary.h"

#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"

#include <filesystem>

NDrapescopeData::NDrapescopeData(const NXML& container, int32_t sizeX, int32_t sizeY, double resolution,
                                 void* reserved1, void* reserved2)
{
    try {
        NDrapescopeData::SetModelDefaults(sizeX, sizeY, resolution);
        NDrapescopeData::ReadModel(container, reserved1, reserved2);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NDrapescopeData::NDrapescopeData(const NPath& path, int32_t sizeX, int32_t sizeY, double resolution, void*,
                                 void*)
{
    NDrapescopeData::SetModelDefaults(sizeX, sizeY, resolution);
    try {
        const std::string file = path.GetUtf8();
        std::error_code error;
        const auto bytes = std::filesystem::file_size(file, error);
        // The error is tested first because file_size returns the largest uintmax_t on failure,
        // which would make a missing file look too large. Such a file goes on to LoadFile instead.
        // A file of exactly kMaxFileBytes still passes.
        if (!error && bytes > static_cast<uintmax_t>(kMaxFileBytes)) {
            NErrorHandler::Handle(JovRuntimeException(file + " is too large for a model", 0));
            return;
        }
        NXML document;
        if (document.LoadFile(file, false))
            NDrapescopeData::ReadModel(document, nullptr, nullptr);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NDrapescopeData::NDrapescopeData(const NDrapescopeData& other) : NVirtualBaseXML()
{
    CopyModel(other);
}

NDrapescopeData& NDrapescopeData::operator=(const NDrapescopeData& other)
{
    CopyModel(other);
    return *this;
}

NDrapescopeData::~NDrapescopeData()
{
    DeletePanels();
}

void NDrapescopeData::SetModelDefaults(int32_t sizeX, int32_t sizeY, double resolution)
{
    SetDefaultAttributes({{"Rate", "1.0"},
                          {"Resolution", DoubleToString(resolution)},
                          {"SizeX", IntToString(sizeX)},
                          {"SizeY", IntToString(sizeY)}});
}

void NDrapescopeData::CopyModel(const NDrapescopeData& model)
{
    // Without this test a self-assignment would delete the panels that the loop below copies from.
    if (&model == this)
        return;
    CopyFrom(model);
    DeletePanels();
    for (const auto& panel : model.m_panels)
        m_panels.push_back(std::make_unique<NDrapescopePanel>(*panel));
}

void NDrapescopeData::ReadModel(const NXML& container, void* reserved1, void* reserved2)
{
    try {
        SetXML(container);
        DropLayoutText();
        // The value is set again after a failed GetDouble, so the fallback holds whatever that
        // call left in the variable.
        double resolution = 72;
        if (!GetDouble("Resolution", resolution))
            resolution = 72;
        NDataContainerArray children;
        if (m_record.GetChildren(GetTagName(), &children))
            for (const NDataContainer* entry : children) {
                const auto* element = dynamic_cast<const NXML*>(entry);
                if (element != nullptr && element->GetRootName() == "Panel")
                    m_panels.push_back(
                        std::make_unique<NDrapescopePanel>(*element, resolution, reserved1, reserved2));
            }
        // Only the panels that were read leave the record store.
        m_record.RemoveChildren(GetTagName(), {"Panel"});
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

void NDrapescopeData::DeletePanels()
{
    m_panels.clear();
}

void NDrapescopeData::WriteXML(NXML& output) const
{
    NVirtualBaseXML::WriteXML(output);
    try {
        NDataContainerArray panels;
        for (const auto& panel : m_panels) {
            auto element = std::make_unique<NXML>();
            panel->GetXML(*element);
            // Ownership leaves the unique_ptr only here, so an exception from GetXML still frees
            // the element.
            panels.Append(element.release());
        }
        if (!panels.IsEmpty())
            output.AppendChildren(output.GetRootName(), panels);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

NDrapescopePanel* NDrapescopeData::GetPanel(int32_t index) const
{
    // A negative index wraps to a large unsigned value, -1 to 4294967295, so the single comparison
    // below rejects it too.
    const auto position = static_cast<uint32_t>(index);
    return position < m_panels.size() ? m_panels[position].get() : nullptr;
}

double NDrapescopeData::GetResolution() const
{
    double resolution = 72;
    return GetDouble("Resolution", resolution) ? resolution : 72;
}

void NDrapescopeData::SetResolution(double resolution, bool rescale)
{
    if (rescale) {
        // The factor needs the old resolution, so the attribute is stored only after the loop.
        // Going from 72 to 144 gives a factor of 2. Only model grids are scaled here; texture
        // grids keep their size.
        const double factor = resolution / GetResolution();
        for (const auto& panel : m_panels) {
            NFGridSelection copy = panel->GetModelGrid().GetGrid();
            copy.Scale(factor);
            panel->GetModelGrid().GetGrid() = copy;
        }
    }
    SetDouble("Resolution", resolution);
}
