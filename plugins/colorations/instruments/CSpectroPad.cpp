/*
 * Runs a SpectroPad through functions bound by name from a vendor library, for single spots and
 * for a scanned row of patches. A spot goes through IsCalibrated, which sends the settings, then
 * Poll, which gathers a line of text, then MeasureSpot, which takes Lab values from that line. A
 * scan writes a target file, has the library load and run it, and copies the results out. Both
 * paths share m_state, where 2 means spot settings accepted and 3 means scanning, and a
 * process-wide pending message that GetErrorText hands over.
 */
#include "plugins/colorations/instruments/CSpectroPad.h"

#include "framework/cms/CStTestAbort.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NStringTokenizer.h"
#include "platform/base/PrivateTemp.h"
#include "plugins/colorations/instruments/InstrumentValues.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// One job record and one pending message per process: the library keeps one measurement
// going at a time, and its procedures reach the driver only through these.
SpeclibJob g_job;
std::string g_pendingMessage;
// The library's callbacks get no driver object, so the function they need for raising the abort
// flag is kept here.
Speclib_SetAbortFlagProc g_setAbortFlag = nullptr;
bool g_yielding = false;

// Besides answering, passes the request on to the library's own abort flag. MeasureScan lowers
// that flag before a new job.
bool AbortRequested()
{
    if (!StTestAbort())
        return false;
    if (g_setAbortFlag)
        g_setAbortFlag(1);
    return true;
}

// The sense is reversed for the library: 0 asks it to stop, 1 lets it go on.
int32_t AbortProcedure()
{
    return AbortRequested() ? 0 : 1;
}

int32_t IdleProcedure()
{
    if (AbortRequested())
        return 0;
    // The host's events run inside a measurement; an event that measures again must not
    // let the loop run inside itself.
    if (!g_yielding) {
        g_yielding = true;
        static jovADMBasicSuite4 basic;
        basic.YieldInstance();
        g_yielding = false;
    }
    return 1;
}

// Keeps the latest text, cut to kMaxMessage bytes, until GetErrorText fetches it. The length is
// measured with a bound, so no more than that many bytes are looked at.
int32_t MessageProcedure(const char* text)
{
    if (AbortRequested())
        return 0;
    if (text)
        g_pendingMessage = tvrk::instruments::CutUtf8(
            std::string_view(text, ::strnlen(text, CSpectroPad::kMaxMessage)), CSpectroPad::kMaxMessage);
    return 1;
}

// A reading held to what a float can hold (NaN stays NaN).
float ToFloat(double value)
{
    // Converting a double beyond float's range is undefined in C++, so it is held to the limit
    // first. NaN fails both comparisons and passes through.
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

// One write may take part of the bytes, so it goes on from where the last one stopped. An
// interrupted call is repeated; a write of 0 counts as failure, which keeps the loop from running
// forever.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

} // namespace

// The abort, idle and message procedures, installed for one library operation.
class CSpectroPad::Procedures
{
public:
    explicit Procedures(const Library& lib) : m_lib(lib)
    {
        // Set before the callbacks are installed, so an abort seen in the very first one already
        // reaches the library.
        g_setAbortFlag = m_lib.setAbortFlag;
        m_lib.setAbortProc(AbortProcedure);
        m_lib.setIdleProc(IdleProcedure);
        m_lib.setMessageProc(MessageProcedure);
    }
    // Taking the callbacks out in the destructor covers each way out of a measurement, early
    // returns and exceptions included.
    ~Procedures()
    {
        m_lib.setAbortProc(nullptr);
        m_lib.setIdleProc(nullptr);
        m_lib.setMessageProc(nullptr);
    }
    Procedures(const Procedures&) = delete;
    Procedures& operator=(const Procedures&) = delete;

private:
    // Held by reference, so the guard must not outlive the driver whose table it uses.
    const Library& m_lib;
};

// Translates the host's illuminant choice into the library's number, used for both spots and
// scans. The two choices without a counterpart give -1, which callers turn into -3; values not
// listed fall back to 3.
int32_t SpectroPadIlluminant(int32_t parameter)
{
    switch (parameter) {
    case 0:
        return 0;
    case 1:
    case 6:
        return -1;
    case 2:
        return 1;
    case 4:
        return 4;
    case 5:
        return 2;
    default:
        return 3;
    }
}

std::string SpectroPadTargetDefinition(int32_t patches, float patchWidth)
{
    // Total length of the row as a whole number: 15 patches of width 7.5 make 112.5, which rounds
    // to 113.
    const double size = std::round(static_cast<double>(patches) * static_cast<double>(patchWidth));
    // A size that is not finite or is too large becomes 0, since converting it to an integer could
    // be undefined.
    const long long width = std::isfinite(size) && std::fabs(size) < 1e15 ? static_cast<long long>(size) : 0;
    const std::string count = std::to_string(patches);
    // Illuminant, observer and measurement condition are fixed in this text. DefineTarget puts the
    // user's choices into the job record after the target is loaded.
    std::string text = "<Job>\n<Type>eChartJob</Type>\n<ReferenceCheck>1</ReferenceCheck>\n"
                       "<JobName>RGBReprof_750_SpectroPAD</JobName>\n<SpectroTarget>Spectro_xy_version=1\n"
                       "File_Format=BARBIERI - Horizontal (default)\n";
    text += "Patches_X=" + count + "\n";
    text += "Patches_Y=3\n";
    text += "Number_of_Patches=" + count + "\n";
    text += "Number_of_Pages=1\n";
    text += "Target_Size_X=" + std::to_string(width) + "\n";
    text += "Target_Size_Y=45\n";
    text += "MR\nIlluminant=D50\nObserver=2\nDensity=Status A\nSave_Spectral=1\nSave_Lab=1\nSave_XYZ=0\n"
            "Save_Density=0\nSave_CxF=101\nFast_Measuring_Mode=1\nUse_AutoPositioning=1\nRun_Profiler=0\n"
            "Reference_File_Name=References/RGBReprof_750_Pad.ref\nQuality_Control=0\n"
            "Control_Reference_File=\nControl_Settings_File=\nProfile_File_Name=\n"
            "Target_Image_Preview=Previews/RGBReprof_750_Pad.bmp\nSpot_Measurement_Mode=0\n"
            "Spot_Measurement=0\nDisplay_Values=1\nNumber_of_Measurements_per_Patch_y=1\n"
            "Distance_of_Measurements_per_Patch_y=10\nNumber_of_Measurements_per_Patch_x=1\n"
            "Distance_of_Measurements_per_Patch_x=10\nAverage_Method=1\nTarget_Header_Size=20\n"
            "AutoPositioning_Mode=0\nDemo_Mode=0\nCF_Option=1\nCalibration_Frequency=0\n"
            "Measuring_Aperture=6\nSlope_Factor=1.000\nJob_protection=-1\nMeasurement_Condition=M0\n"
            "Translucency_Mode=0\nTranslucency_IntTime=1000\nSave_Debug=0\n</SpectroTarget>\n</Job>\n";
    return text;
}

CSpectroPad::CSpectroPad(bool makeCurrent)
    : CInstrumentDriver(makeCurrent), m_library("TVRK_SPECLIB_LIBRARY", "libSpeclib64.so")
{
    m_library.Bind(m_lib.setWorkingFolder, "Speclib_SetWorkingFolder");
    m_library.Bind(m_lib.open, "Speclib_Open");
    m_library.Bind(m_lib.close, "Speclib_Close");
    m_library.Bind(m_lib.send, "Speclib_SendCommand");
    m_library.Bind(m_lib.confirm, "Speclib_ConfirmSettings");
    m_library.Bind(m_lib.readChar, "Speclib_ReadChar");
    m_library.Bind(m_lib.setAbortProc, "Speclib_SetAbortProc");
    m_library.Bind(m_lib.setIdleProc, "Speclib_SetIdleProc");
    m_library.Bind(m_lib.setMessageProc, "Speclib_SetMessageProc");
    m_library.Bind(m_lib.errorState, "Speclib_GetErrorState");
    m_library.Bind(m_lib.setAbortFlag, "Speclib_SetAbortFlag");
    m_library.Bind(m_lib.loadTarget, "Speclib_LoadTarget");
    m_library.Bind(m_lib.runJob, "Speclib_RunJob");
    m_library.Bind(m_lib.releaseJob, "Speclib_ReleaseJob");
    // The bound pointers may be called once every name has been found. The methods that call the
    // library test m_bound first or are reached after such a test.
    m_bound = m_library.Complete();
    if (!m_bound) {
        g_pendingMessage = tvrk::instruments::CutUtf8(m_library.GetError(), kMaxMessage);
        return;
    }
    // The library writes into its working folder and reads the target file from there:
    // a folder of this driver's own, which nobody else can enter.
    try {
        m_folder = tvrk::base::PrivateTemp::MakeUniqueFolder("spectropad-");
    } catch (const std::exception& error) {
        g_pendingMessage = tvrk::instruments::CutUtf8(
            std::string("No private folder for the SpectroPad: ") + error.what(), kMaxMessage);
        return;
    }
    // The folder has to be known before the library is opened, and it doubles as the sign that
    // opening was tried: the destructor closes the library just when it is not empty.
    m_lib.setWorkingFolder(m_folder.c_str());
    m_connected = m_lib.open(0, 0) != 0 ? 1 : 0;
}

CSpectroPad::~CSpectroPad()
{
    if (!m_bound)
        return;
    // The screen command needs the library still open, so it goes out before close.
    if (m_connected)
        Send("SCREEN_HOME\r");
    if (!m_folder.empty()) {
        // Closed before the folder is removed, because the library works in that folder.
        m_lib.close();
        try {
            tvrk::base::PrivateTemp::RemoveTree(m_folder);
        } catch (const std::exception&) {
            // A folder that cannot be removed stays in the user's own temporary folder.
        }
    }
    if (g_setAbortFlag == m_lib.setAbortFlag)
        g_setAbortFlag = nullptr;
}

int32_t CSpectroPad::GetInstrumentType()
{
    return 7;
}

int32_t CSpectroPad::IsConnected()
{
    return m_connected;
}

// Hands the message over once: it is cleared here, so a second call gives an empty text. The error
// code passed in plays no part.
void CSpectroPad::GetErrorText(int16_t, unsigned char* text)
{
    tvrk::instruments::ToPascal(g_pendingMessage, text);
    g_pendingMessage.clear();
}

bool CSpectroPad::CanMeasure()
{
    return true;
}

// Commands must bring their own closing carriage return, and the caller must know that the library
// is bound.
void CSpectroPad::Send(const std::string& command)
{
    m_lib.send(command.c_str());
}

// Sends the spot settings and has the library confirm them. Gives -3 before anything is sent when
// the illuminant has no counterpart, 1 when the settings are not confirmed, and 0 on success. The
// state becomes 2 on success alone, so a failed set-up is tried again the next time.
int16_t CSpectroPad::SetUpSpot()
{
    const int32_t illuminant = SpectroPadIlluminant(Parameter(0));
    if (illuminant < 0)
        return -3;
    Send("AUTOPRINT=LAB,SPECTRAL\r");
    Send("V17=" + std::to_string(illuminant) + "\r");
    Send(std::string("V18=") + (Parameter(1) == 1 ? "1" : "0") + "\r");
    Send(Parameter(5) == 1 ? "SPOTMODE=M2\r" : "SPOTMODE=M0\r");
    if (m_lib.confirm() == 0)
        return 1;
    m_state = 2;
    return 0;
}

bool CSpectroPad::IsCalibrated(int32_t mode, int32_t)
{
    if (mode == 2) {
        // The measuring dialogs go on to measure whatever the set-up gave: readings then
        // come with the settings the instrument already has, and GetErrorText says why.
        if (m_state != 2 && m_bound) {
            const int16_t result = SetUpSpot();
            if (result == -3)
                g_pendingMessage = "The SpectroPad has no illuminant B or D75: spot readings keep the "
                                   "instrument's own illuminant.";
            else if (result == 1)
                g_pendingMessage = "The SpectroPad did not accept the spot settings.";
        }
        return true;
    }
    if (mode == 3) {
        // Leaving state 2 means the spot settings are sent again before the next spot, and Poll
        // stays quiet meanwhile.
        m_state = 3;
        return true;
    }
    return false;
}

void CSpectroPad::ResetCalibration()
{
    // Makes the next spot send its settings anew, so changed parameters reach the instrument.
    m_state = 0;
}

int16_t CSpectroPad::Calibrate(int32_t, int32_t, int32_t)
{
    if (!m_bound)
        return -1;
    return m_lib.confirm() != 0 ? 0 : -1;
}

// Gives 1 when m_line holds a finished line, with its carriage return, ready for MeasureSpot.
// Gives 0 in scan mode, when the characters run out first, or after an overlong line.
int32_t CSpectroPad::Poll()
{
    if (m_state == 3 || !m_bound)
        return 0;
    if (m_state != 2)
        IsCalibrated(2, 0);
    m_line.Clear();
    bool dropping = false;
    char c = 0;
    int32_t waiting = 0;
    while (m_lib.readChar(&c, &waiting) != 0) {
        if (dropping) {
            // The rest of an overlong line goes, up to its end.
            if (c == '\r')
                return 0;
            continue;
        }
        m_line += c;
        if (c == '\r')
            return 1;
        // The end of line is tested first, so a line of exactly kMaxLine characters plus its
        // carriage return still passes.
        if (m_line.GetLength() > kMaxLine) {
            m_line.Clear();
            dropping = true;
        }
    }
    return 0;
}

int16_t CSpectroPad::ReadLine(float color[4])
{
    NString line(m_line);
    line.MakeUpper();
    const NStringTokenizer tokens(line, NString("_ \t"), 0);
    for (size_t i = 0; i < tokens.count(); ++i) {
        const std::string& token = tokens[i];
        if (token.empty())
            break;
        if (token.find("SPECTRAL") != std::string::npos)
            break; // every later token is a spectral value
        if (token.find("LAB=") != std::string::npos) {
            for (size_t k = 1; k <= 3 && i + k < tokens.count(); ++k) {
                if (color)
                    color[k - 1] = ToFloat(NString::StringToDouble(tokens[i + k]));
            }
            // Steps over the three values just read, so they are not searched as keywords.
            i += 3;
        }
    }
    return 0;
}

// Starts no measurement of its own: it reads the line the last Poll left, so it belongs after a
// Poll that gave 1. An empty line gives -1.
int16_t CSpectroPad::MeasureSpot(int32_t, int16_t, float color[4], int16_t* typeOut, int32_t)
{
    g_pendingMessage.clear();
    if (typeOut)
        *typeOut = 3;
    if (!m_bound)
        return -1;
    const Procedures procedures(m_lib);
    return tvrk::AtBoundary("CSpectroPad::MeasureSpot", 1, [&]() -> int16_t {
        if (m_line.IsEmpty())
            return -1;
        if (m_lib.errorState() != 0)
            return -1;
        return ReadLine(color);
    });
}

// Gives 0 with g_job ready to run, -2 without scan data, -3 for an illuminant without a
// counterpart, and 1 when there is no folder or the file could not be written or loaded.
int16_t CSpectroPad::DefineTarget(const SpectroPadScan* scan)
{
    if (!scan)
        return -2;
    const int32_t illuminant = SpectroPadIlluminant(Parameter(0));
    if (illuminant < 0)
        return -3;
    if (m_folder.empty())
        return 1;
    const std::string path = m_folder + "/" + kTargetFile;
    int16_t result = 1;
    try {
        // Clears away a target file left by an earlier scan, so the new one is created under a
        // free name.
        tvrk::base::PrivateTemp::RemoveTree(path);
        const int fd = tvrk::base::PrivateTemp::CreateFile(m_folder, kTargetFile);
        const bool written = WriteAll(fd, SpectroPadTargetDefinition(scan->patches, scan->patchWidth));
        // Closing is a step of its own so that the descriptor is released even after a failed
        // write. A failed close counts as a failed write, as some errors show up just then.
        const bool closed = ::close(fd) == 0;
        if (written && closed && m_lib.loadTarget(&g_job, path.c_str()) != 0) {
            g_job.condition = Parameter(5) == 1 ? 2 : 0;
            g_job.illuminant = illuminant;
            g_job.observer = Parameter(1) == 1 ? 1 : 0;
            g_job.outputReady = 1;
            g_job.measureReady = 1;
            // The instrument now works to a scan job, so the spot settings no longer count as set.
            m_state = 3;
            result = 0;
        }
        tvrk::base::PrivateTemp::RemoveTree(path);
    } catch (const std::exception& error) {
        g_pendingMessage = tvrk::instruments::CutUtf8(
            std::string("The SpectroPad target file could not be written: ") + error.what(), kMaxMessage);
        // The exception may have come after the file was created, so removal is tried once more. A
        // second failure is swallowed to keep the first message.
        try {
            tvrk::base::PrivateTemp::RemoveTree(path);
        } catch (const std::exception&) {
        }
    }
    return result;
}

int16_t CSpectroPad::MeasureScan(int32_t, int16_t, int32_t capacity, float* colors, int32_t* count,
                                 int16_t* typeOut, void* scanParameter)
{
    g_pendingMessage.clear();
    if (count)
        *count = 0;
    if (typeOut)
        *typeOut = 3;
    if (!m_bound)
        return -1;
    // Any code other than 0 ends the scan here, before the library is asked to run a job.
    if (const int16_t defined = DefineTarget(static_cast<const SpectroPadScan*>(scanParameter)))
        return defined;
    // An abort during an earlier scan may have left the flag raised, which would carry over into
    // this job.
    m_lib.setAbortFlag(0);
    int16_t result = -1;
    {
        const Procedures procedures(m_lib);
        Send("LineTitleTop=Please measure Row 1\r");
        if (m_lib.runJob(&g_job, 0) != 0 && m_lib.errorState() == 0) {
            result = 0;
            // A job without a result table counts as 0 patches, so the pointer is not followed.
            const int32_t measured = g_job.results ? g_job.patchCount : 0;
            // Stops at the smaller of the two counts: 24 patches measured with room for 20 give 20
            // colours and a count of 20.
            for (int32_t i = 0; i < measured && i < capacity; ++i) {
                const double* record = g_job.results + static_cast<size_t>(i) * SPECLIB_RESULT_DOUBLES;
                if (colors) {
                    // Each patch takes four floats, so patch 2 starts at colors[8]. The fourth
                    // float is left as the caller had it.
                    float* patch = colors + static_cast<size_t>(i) * 4;
                    patch[0] = ToFloat(record[SPECLIB_RESULT_L]);
                    patch[1] = ToFloat(record[SPECLIB_RESULT_A]);
                    patch[2] = ToFloat(record[SPECLIB_RESULT_B]);
                }
                if (count)
                    ++*count;
            }
        }
        // Released after the copying, since the results are read through the job record, and also
        // when the run failed. The callbacks are still installed at this point.
        m_lib.releaseJob(&g_job);
    }
    return result;
}
