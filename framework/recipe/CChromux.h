#pragma once
// A separation recipe: the header values, the variables and the six sections,
// read from recipe texts.
//
// A recipe text is a run of entries "KEY=value;" on one line or on several lines
// ended by CR LF. Header keys: CHANNELS, COLORWITHBLACK, MAXINK, BLACKMASK,
// ROUND; sections: HUEMASKnn, HUEMASK_LIGHTnn, SECOND_COLORnn, CHANNEL_CONTACTnn
// (and the substitution and addition keys, whose readers come with their
// sections). A line whose first entry begins with "#" defines a variable. The
// first Parse reads the base text with its variables; a second one (the extra
// parameters) re-reads only the keys it contains. Statuses are int32: 0 success,
// -1 a value without its first field, a missing section or variable container,
// an unsupported or unreadable file, -108 a file buffer that cannot be had.

#include "framework/recipe/CChromuxChannelsContactContainer.h"
#include "framework/recipe/CChromuxColorAdditionContainer.h"
#include "framework/recipe/CChromuxColorSubstContainer.h"
#include "framework/recipe/CChromuxMasksContainer.h"
#include "framework/recipe/CChromuxMasksLightContainer.h"
#include "framework/recipe/CChromuxSecondColorsContainer.h"
#include "framework/recipe/CChromuxVarContainer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class NPath;

class CChromux
{
public:
    // The sections' empty flags, in their stored order.
    enum Section : int32_t {
        kMasks = 0,
        kSecondColors = 1,
        kMasksLight = 2,
        kColorSubst = 3,
        kColorAddition = 4,
        kChannelsContact = 5,
        kSectionCount = 6
    };
    // File kinds after LoadFile.
    enum FileKind : int32_t { kNoFile = 0, kXmlFile = 1, kCfgFile = 2 };
    // Black modes: COLORWITHBLACK=Y gives kBlackWeighted.
    enum BlackMode : int32_t { kBlackFull = 1, kBlackWeighted = 2 };

    // Defaults and empty sections (Init). A section that cannot be made raises
    // an NException naming it (code -108).
    CChromux();
    virtual ~CChromux();
    CChromux(const CChromux&) = delete;
    CChromux& operator=(const CChromux&) = delete;

    // 'CX  ', first character in the high byte.
    virtual uint32_t GetType() const;
    virtual int32_t Reserved2();
    // Reads a recipe text of `length` bytes (read up to its first NUL).
    virtual int32_t Parse(const char* text, int32_t length);
    // By the extension, in any case: "CFG" is read and parsed, "XML" is accepted
    // and nothing is read, anything else gives -1.
    virtual int32_t LoadFile(const NPath& file);
    virtual CChromuxSecondColorsContainer* GetSecondColors() const;
    virtual CChromuxMasksLightContainer* GetMasksLight() const;
    virtual CChromuxMasksContainer* GetMasks() const;
    virtual CChromuxColorSubstContainer* GetColorSubst() const;
    virtual CChromuxColorAdditionContainer* GetColorAddition() const;
    virtual CChromuxChannelsContactContainer* GetChannelsContact() const;
    // Empties the five list sections; the hue masks (with the black channel's
    // entry) stay, and every section keeps its variables link.
    virtual void Reset();
    virtual int32_t GetChannels() const;
    virtual void SetChannels(int32_t channels);
    virtual void SetBlackMode(int32_t mode);
    virtual int32_t GetBlackMode() const;
    // Stores the ink-limit weight of a total ink percent: the percent held to
    // 200..300, weight = ((300 - m) div 2) * 65535 div 100 (0 at 300, 32767 at 200).
    virtual void SetMaxInk(int32_t percent);
    virtual int32_t GetInkLimitWeight() const;
    virtual void SetBlackChannel(int32_t channel);
    virtual int32_t GetBlackChannel() const;
    virtual void SetRound(int32_t r, int32_t g, int32_t b);
    // The reduction of red, green, blue (0..2); index 3 and others give 0.
    virtual int32_t GetRound(int32_t index) const;
    virtual int32_t ReadVariables(const char* text, int32_t length);
    virtual int32_t ReadChannels(const char* text, int32_t length);
    virtual int32_t ReadBlackMode(const char* text, int32_t length);
    virtual int32_t ReadMaxInk(const char* text, int32_t length);
    virtual int32_t ReadBlackMask(const char* text, int32_t length);
    virtual int32_t ParseColorSubst(const char* text, int32_t length);
    virtual int32_t ParseColorAddition(const char* text, int32_t length);
    virtual int32_t ParseMasks(const char* text, int32_t length);
    virtual int32_t ParseSecondColors(const char* text, int32_t length);
    virtual int32_t ParseMasksLight(const char* text, int32_t length);
    virtual int32_t ParseChannelsContact(const char* text, int32_t length);
    virtual int32_t ReadRound(const char* text, int32_t length);
    // False when "*" followed by `key` occurs in the text.
    virtual bool IsActive(const char* text, int32_t length, const char* key) const;
    virtual void SetTag(int32_t tag);
    virtual int32_t GetTag() const;
    virtual int32_t Reserved37();
    // Reads a recipe file whole and parses it: -1 when it cannot be opened or
    // read completely, -108 when its buffer cannot be had, else Parse's status.
    virtual int32_t LoadConfigFile(const NPath& file);
    // Without `buffer`: `size` = the file's length + 1. With it: `size` is the
    // buffer's capacity on entry; the file (at most size - 1 bytes; -1 when it
    // is longer) is read into it, a NUL appended and `size` = the bytes read.
    // -1 when the file cannot be opened.
    virtual int32_t ReadFile(const NPath& file, int32_t& size, char* buffer);
    // Defaults and new empty sections linked to a new variable container.
    virtual void Init();
    virtual void DeleteSections();

    CChromuxVarContainer* GetVariables() const { return m_variables.get(); }
    // True when the section holds no entry after the last Parse.
    bool IsSectionEmpty(Section section) const;
    int32_t GetFileKind() const { return m_fileKind; }

private:
    // ReadFirstField found the entry and read its first field.
    static constexpr int32_t kFieldRead = 1;
    // The first field of a header entry, or the text of the variable it names:
    // kFieldRead; 0 when the entry is absent or disabled; -1 when the value has
    // no first field or there is no variable container.
    int32_t ReadFirstField(const char* text, int32_t length, const char* key, std::string& field) const;
    // Runs a section's reader and stores whether the section is empty; -1 when
    // the section is missing.
    template <typename Container, typename Read>
    int32_t ReadSection(Container* section, Section flag, Read read);

    std::array<uint8_t, kSectionCount> m_empty{};
    int32_t m_tag = 0;
    int32_t m_fileKind = kNoFile;
    int32_t m_channels = 0;
    int32_t m_blackMode = kBlackWeighted;
    int32_t m_blackChannel = 0;
    int32_t m_inkLimitWeight = 0;
    bool m_variablesRead = false;
    std::array<int32_t, 4> m_round{};
    std::unique_ptr<CChromuxSecondColorsContainer> m_secondColors;
    std::unique_ptr<CChromuxMasksLightContainer> m_masksLight;
    std::unique_ptr<CChromuxMasksContainer> m_masks;
    std::unique_ptr<CChromuxColorSubstContainer> m_colorSubst;
    std::unique_ptr<CChromuxColorAdditionContainer> m_colorAddition;
    std::unique_ptr<CChromuxChannelsContactContainer> m_channelsContact;
    std::unique_ptr<CChromuxVarContainer> m_variables;
};
