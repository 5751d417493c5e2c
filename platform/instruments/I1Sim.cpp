// The simulated i1 SDK: one process-wide instrument world behind a lock, since a real SDK
// is called from the program's thread while its own threads report device events.

#include "platform/instruments/I1Sdk.h"
#include "platform/instruments/I1SimControl.h"
#include "platform/instruments/SimScript.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Keeps a function visible to dlsym even when the library is built with hidden symbols.
#define I1SIM_EXPORT __attribute__((visibility("default")))

namespace {

using tvrk::instruments::SimReading;

// Error numbers of the simulation.
// Success, typed as every call answers.
constexpr I1_Result kOk = I1_SUCCESS;
// The error numbers must not be 0, since Call and DeviceCall take any other answer as a failure.
constexpr int32_t kErrorBadDevice = 100;
constexpr int32_t kErrorNotOpen = 101;
constexpr int32_t kErrorUnknownOption = 102;
constexpr int32_t kErrorBufferTooSmall = 103;
constexpr int32_t kErrorNoSample = 104;
constexpr int32_t kErrorBadArgument = 105;
// The size of the tag, open and handle arrays. deviceCount is clamped to it, which keeps the loops
// over devices within bounds.
constexpr int32_t kMaxDevices = 4;

// All state the calls share, to be touched only with g_lock held. Options, readings and samples
// exist once, not per device: an option set through one handle is read back through another.
struct World
{
    std::array<int, kMaxDevices> deviceTags{}; // the handles are these objects' addresses
    int32_t deviceCount = 1;
    std::array<bool, kMaxDevices> open{};
    std::map<std::string, std::string> deviceOptions;
    std::map<std::string, std::string> globalOptions;
    // Taken from the front, one reading for each measurement that gets past the checks; the script
    // and the jovI1Sim_Queue calls add at the back.
    std::deque<SimReading> queue;
    std::vector<float> samples; // three per sample of the last measurement
    std::vector<float> substrate;
    I1_DeviceEventHandler handler = nullptr;
    void* context = nullptr;
    // Armed failures by function name, each with its error number and text; Enter removes one as
    // it is used.
    std::map<std::string, std::pair<int32_t, std::string>> failures;
    std::string lastErrorText;
    int32_t lastErrorNumber = 0;
    std::string optionLog;
    std::string callLog;
    // Holds the log text last given to a caller. Both log functions use it, so asking for either
    // log ends the life of the pointer returned before.
    std::string handedOut;
};

// Not recursive: code that holds it must not call an exported function, which would lock it again.
std::mutex g_lock;

void Start(World& world)
{
    // Assigned in place, so the tags keep their addresses and handles already given out still name
    // the same devices, though these are closed again.
    world = World();
    world.deviceOptions["HWRevision"] = "E";
    world.deviceOptions["SerialNumber"] = "SIM0001";
}

World& TheWorld()
{
    // Built on first use, under the caller's lock. The scripted readings are queued here and not
    // in Start, so a later jovI1Sim_Reset leaves the queue empty instead of filling it from the
    // script again.
    static World world = [] {
        World w;
        Start(w);
        for (SimReading& reading : tvrk::instruments::ReadSimScript("JOVI1_SIM_SCRIPT"))
            w.queue.push_back(std::move(reading));
        return w;
    }();
    return world;
}

// Records the error for "LastErrorNumber" and "LastErrorText" and hands the code back, so that a
// caller can return it directly. A later success does not clear the record.
I1_Result Fail(World& world, int32_t code, const std::string& text)
{
    world.lastErrorNumber = code;
    world.lastErrorText = text;
    return code;
}

// Logs the call and answers the failure armed for it, if any (0 otherwise).
I1_Result Enter(World& world, const char* function)
{
    // Logged before anything can fail, so the call log also shows calls that were refused.
    world.callLog += function;
    world.callLog += '\n';
    auto armed = world.failures.find(function);
    if (armed == world.failures.end())
        return kOk;
    // A copy, because the erase below destroys the entry that holds the text.
    const auto [code, text] = armed->second;
    world.failures.erase(armed);
    return Fail(world, code, text);
}

// The index of an opened device, or a failure.
I1_Result Device(World& world, I1_DeviceHandle device, int32_t& index)
{
    // Only the first deviceCount tags count: once the count is lowered to 1, the second device's
    // handle is answered as unknown, even if it was opened.
    for (int32_t i = 0; i < world.deviceCount; ++i) {
        if (device == &world.deviceTags[static_cast<size_t>(i)]) {
            index = i;
            if (!world.open[static_cast<size_t>(i)])
                return Fail(world, kErrorNotOpen, "The device is not open");
            return kOk;
        }
    }
    return Fail(world, kErrorBadDevice, "Unknown device");
}

I1_Result CopyOut(World& world, const std::string& value, char* buffer, uint32_t* size)
{
    if (!buffer || !size || *size == 0)
        return Fail(world, kErrorBadArgument, "No buffer");
    // Read before *size is overwritten with the value's length.
    const size_t capacity = *size;
    // One byte is kept for the zero. "SIM0001" has 7 characters: a capacity of 8 takes it whole,
    // while 7 gives "SIM000", sets *size to 7 and fails.
    const size_t kept = std::min(value.size(), capacity - 1);
    std::memcpy(buffer, value.data(), kept);
    buffer[kept] = '\0';
    *size = static_cast<uint32_t>(std::min<size_t>(value.size(), UINT32_MAX));
    if (kept < value.size())
        return Fail(world, kErrorBufferTooSmall, "The buffer is too small");
    return kOk;
}

// Lets null texts be logged and reported as empty; a std::string must not be built from a null
// pointer.
std::string Text(const char* text)
{
    return text ? std::string(text) : std::string();
}

// One SDK call under the lock: logged, failed when a failure is armed for it, else body.
template <typename Body> I1_Result Call(const char* function, Body body)
{
    // Held until body returns, so each call sees and changes the world as one step.
    std::lock_guard lock(g_lock);
    World& world = TheWorld();
    if (I1_Result failed = Enter(world, function))
        return failed;
    return body(world);
}

// As Call, for a call on an opened device (body gets its index).
template <typename Body> I1_Result DeviceCall(const char* function, I1_DeviceHandle device, Body body)
{
    // The device is checked after Enter, so an armed failure is answered, and used up, even for an
    // unknown or closed device.
    return Call(function, [&](World& world) {
        int32_t index = 0;
        if (I1_Result failed = Device(world, device, index))
            return failed;
        return body(world, index);
    });
}

} // namespace

extern "C" {

I1SIM_EXPORT I1_Result I1_GetDevices(I1_DeviceHandle** devices, int32_t* count)
{
    // One list per thread: it outlives the call, and a call on another thread cannot change it.
    // The next call on the same thread rewrites it.
    static thread_local std::array<I1_DeviceHandle, kMaxDevices> list{};
    return Call("I1_GetDevices", [&](World& world) {
        if (!devices || !count)
            return Fail(world, kErrorBadArgument, "No list");
        for (int32_t i = 0; i < world.deviceCount; ++i)
            list[static_cast<size_t>(i)] = &world.deviceTags[static_cast<size_t>(i)];
        *devices = list.data();
        *count = world.deviceCount;
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_OpenDevice(I1_DeviceHandle device)
{
    // Goes through Call because DeviceCall refuses a device that is not open yet. Opening an open
    // device succeeds again.
    return Call("I1_OpenDevice", [&](World& world) {
        for (int32_t i = 0; i < world.deviceCount; ++i) {
            if (device == &world.deviceTags[static_cast<size_t>(i)]) {
                world.open[static_cast<size_t>(i)] = true;
                return kOk;
            }
        }
        return Fail(world, kErrorBadDevice, "Unknown device");
    });
}

I1SIM_EXPORT I1_Result I1_CloseDevice(I1_DeviceHandle device)
{
    // Closing a device that is not open fails, as DeviceCall demands an open one.
    return DeviceCall("I1_CloseDevice", device, [](World& world, int32_t index) {
        world.open[static_cast<size_t>(index)] = false;
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_RegisterDeviceEventHandler(I1_DeviceEventHandler handler, void* context)
{
    return Call("I1_RegisterDeviceEventHandler", [&](World& world) {
        // Handler and context change under one lock, so jovI1Sim_PressButton cannot pair a new
        // handler with an old context.
        world.handler = handler;
        world.context = context;
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_SetOption(I1_DeviceHandle device, const char* key, const char* value)
{
    {
        // Logged ahead of the checks, so options that are refused show up too. The block ends the
        // lock before DeviceCall takes it again.
        std::lock_guard lock(g_lock);
        TheWorld().optionLog += Text(key) + "=" + Text(value) + "\n";
    }
    return DeviceCall("I1_SetOption", device, [&](World& world, int32_t) {
        if (!key || !value)
            return Fail(world, kErrorBadArgument, "No option");
        world.deviceOptions[key] = value;
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_GetOption(I1_DeviceHandle device, const char* key, char* buffer, uint32_t* size)
{
    return DeviceCall("I1_GetOption", device, [&](World& world, int32_t) {
        // A null key is treated as an option not found.
        auto found = key ? world.deviceOptions.find(key) : world.deviceOptions.end();
        if (found == world.deviceOptions.end())
            return Fail(world, kErrorUnknownOption, "Unknown option " + Text(key));
        return CopyOut(world, found->second, buffer, size);
    });
}

I1SIM_EXPORT I1_Result I1_SetGlobalOption(const char* key, const char* value)
{
    {
        std::lock_guard lock(g_lock);
        // The prefix sets these entries apart from device options, which share the log.
        TheWorld().optionLog += "global " + Text(key) + "=" + Text(value) + "\n";
    }
    return Call("I1_SetGlobalOption", [&](World& world) {
        if (!key || !value)
            return Fail(world, kErrorBadArgument, "No option");
        // "Reset" acts whatever its value and is not stored. Options, queued readings, samples,
        // armed failures and logs stay, unlike with jovI1Sim_Reset.
        if (std::strcmp(key, "Reset") == 0) {
            // The SDK forgets its handler, its error and every open device.
            world.handler = nullptr;
            world.context = nullptr;
            world.open.fill(false);
            world.lastErrorNumber = 0;
            world.lastErrorText.clear();
            return kOk;
        }
        world.globalOptions[key] = value;
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_GetGlobalOption(const char* key, char* buffer, uint32_t* size)
{
    return Call("I1_GetGlobalOption", [&](World& world) {
        const std::string name = Text(key);
        // The two error options are answered from the world's record before the map is searched,
        // so a stored option of the same name is not seen.
        if (name == "LastErrorText")
            return CopyOut(world, world.lastErrorText, buffer, size);
        if (name == "LastErrorNumber")
            return CopyOut(world, std::to_string(world.lastErrorNumber), buffer, size);
        auto found = world.globalOptions.find(name);
        if (found == world.globalOptions.end())
            return Fail(world, kErrorUnknownOption, "Unknown option " + name);
        return CopyOut(world, found->second, buffer, size);
    });
}

I1SIM_EXPORT I1_Result I1_Calibrate(I1_DeviceHandle device)
{
    // Nothing is calibrated; the call still needs an open device and can be made to fail with
    // jovI1Sim_FailNext.
    return DeviceCall("I1_Calibrate", device, [](World&, int32_t) { return kOk; });
}

I1SIM_EXPORT I1_Result I1_TriggerMeasurement(I1_DeviceHandle device)
{
    return DeviceCall("I1_TriggerMeasurement", device, [](World& world, int32_t) {
        // Cleared first, so a failed measurement leaves no samples of the one before it to be
        // read.
        world.samples.clear();
        if (world.queue.empty()) {
            // Nothing scripted: a mid grey.
            world.samples = {50.0f, 0.0f, 0.0f};
            return kOk;
        }
        SimReading reading = std::move(world.queue.front());
        world.queue.pop_front();
        // The failing reading has already left the queue, so the next trigger goes on to the one
        // after it.
        if (reading.fail)
            return Fail(world, reading.code, reading.text);
        // A script may hold numbers past a float's range: they are held to it.
        for (double value : reading.values)
            world.samples.push_back(static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX)));
        return kOk;
    });
}

// The first of the three values of sample index, or null (a failure) when there is none.
static const float* Sample(World& world, int32_t index)
{
    // Only whole triples count: 7 values make 2 samples, and index 1 starts at the fourth value.
    if (index < 0 || static_cast<size_t>(index) >= world.samples.size() / 3)
        return nullptr;
    return world.samples.data() + static_cast<size_t>(index) * 3;
}

I1SIM_EXPORT I1_Result I1_GetSpectrum(I1_DeviceHandle device, float spectrum[I1_SPECTRUM_SIZE], int32_t index)
{
    return DeviceCall("I1_GetSpectrum", device, [&](World& world, int32_t) {
        // A first value of 50 gives 0.5 in all 36 places.
        const float* sample = Sample(world, index);
        if (!spectrum || !sample)
            return Fail(world, kErrorNoSample, "No such sample");
        // A flat spectrum as bright as the sample's first value says (0 to 100).
        std::fill(spectrum, spectrum + I1_SPECTRUM_SIZE, sample[0] / 100.0f);
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_GetTriStimulus(I1_DeviceHandle device, float values[I1_TRISTIMULUS_SIZE],
                                         int32_t index)
{
    return DeviceCall("I1_GetTriStimulus", device, [&](World& world, int32_t) {
        const float* sample = Sample(world, index);
        if (!values || !sample)
            return Fail(world, kErrorNoSample, "No such sample");
        // Handed out as queued, whatever colour space the device options name.
        std::copy_n(sample, 3, values);
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_GetNumberOfAvailableSamples(I1_DeviceHandle device, int32_t* count)
{
    return DeviceCall("I1_GetNumberOfAvailableSamples", device, [&](World& world, int32_t) {
        if (!count)
            return Fail(world, kErrorBadArgument, "No count");
        *count = static_cast<int32_t>(world.samples.size() / 3);
        return kOk;
    });
}

I1SIM_EXPORT I1_Result I1_SetSubstrate(I1_DeviceHandle device, const float spectrum[I1_SPECTRUM_SIZE])
{
    return DeviceCall("I1_SetSubstrate", device, [&](World& world, int32_t) {
        if (!spectrum)
            return Fail(world, kErrorBadArgument, "No spectrum");
        // Copied, so the caller's array may go away. Only jovI1Sim_Substrate reads it;
        // measurements do not change with it.
        world.substrate.assign(spectrum, spectrum + I1_SPECTRUM_SIZE);
        return kOk;
    });
}

I1SIM_EXPORT void jovI1Sim_Reset(void)
{
    std::lock_guard lock(g_lock);
    Start(TheWorld());
}

I1SIM_EXPORT void jovI1Sim_SetDeviceCount(int32_t count)
{
    std::lock_guard lock(g_lock);
    // 9 becomes 4 and -1 becomes 0. The open flags are left as they are.
    TheWorld().deviceCount = std::clamp(count, 0, kMaxDevices);
}

I1SIM_EXPORT void jovI1Sim_SetOption(const char* key, const char* value)
{
    std::lock_guard lock(g_lock);
    // Sets an option without an open device and without an entry in either log.
    if (key && value)
        TheWorld().deviceOptions[key] = value;
}

I1SIM_EXPORT void jovI1Sim_QueueSpot(float first, float second, float third)
{
    std::lock_guard lock(g_lock);
    SimReading reading;
    reading.values = {first, second, third};
    TheWorld().queue.push_back(std::move(reading));
}

I1SIM_EXPORT void jovI1Sim_QueueScan(const float* values, int32_t count)
{
    std::lock_guard lock(g_lock);
    SimReading reading;
    // count is in samples of three floats, so 2 copies 6. With null values or no count the reading
    // stays empty, and its measurement succeeds with 0 samples.
    if (values && count > 0)
        reading.values.assign(values, values + static_cast<size_t>(count) * 3);
    TheWorld().queue.push_back(std::move(reading));
}

I1SIM_EXPORT void jovI1Sim_PressButton(void)
{
    // Runs the handler on a thread other than the caller's, as the SDK may do.
    std::thread press([] {
        I1_DeviceEventHandler handler = nullptr;
        void* context = nullptr;
        I1_DeviceHandle device = nullptr;
        {
            // The lock covers only the copying: the handler may call SDK functions, which take it
            // themselves.
            std::lock_guard lock(g_lock);
            World& world = TheWorld();
            handler = world.handler;
            context = world.context;
            device = &world.deviceTags[0];
        }
        if (handler)
            handler(device, I1_EVENT_BUTTON_PRESSED, context);
    });
    // Returns only after the handler has finished, so the caller must not hold a lock that the
    // handler waits for.
    press.join();
}

I1SIM_EXPORT void jovI1Sim_FailNext(const char* function, int32_t code, const char* text)
{
    std::lock_guard lock(g_lock);
    // Needs the exact exported name, such as "I1_Calibrate". Arming a function again before it is
    // called replaces the earlier failure.
    if (function)
        TheWorld().failures[function] = {code, Text(text)};
}

I1SIM_EXPORT const char* jovI1Sim_OptionLog(void)
{
    std::lock_guard lock(g_lock);
    World& world = TheWorld();
    // A copy, so that calls logged later do not disturb the text the caller is reading.
    world.handedOut = world.optionLog;
    return world.handedOut.c_str();
}

I1SIM_EXPORT const char* jovI1Sim_CallLog(void)
{
    std::lock_guard lock(g_lock);
    World& world = TheWorld();
    world.handedOut = world.callLog;
    return world.handedOut.c_str();
}

I1SIM_EXPORT const float* jovI1Sim_Substrate(void)
{
    std::lock_guard lock(g_lock);
    World& world = TheWorld();
    // Points into the world itself: 36 floats, good until the next I1_SetSubstrate or
    // jovI1Sim_Reset; null when none was set.
    return world.substrate.empty() ? nullptr : world.substrate.data();
}

} // extern "C"
