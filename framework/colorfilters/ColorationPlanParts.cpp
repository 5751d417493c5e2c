/*
 * Keeps colour engine handles for a prepared plan and closes them with their owner. A pool starts
 * one engine, lends free ones through Loan and makes another when none is free, so it grows to the
 * largest number of loans held at once; the mutex guards its lists during lending. The transform
 * is one handle built from two paths. Copying either owner builds anew from the stored settings
 * instead of sharing handles.
 */
#include "framework/colorfilters/ColorationPlanParts.h"

#include "libs/color/ColorEngineCalls.h"
#include "libs/utilities/NException.h"

namespace tvrk::coloration {

namespace {
constexpr int32_t kErrNoEngine = -301;
} // namespace

EnginePool::EnginePool(const EnginePool& other)
    : m_baseConfig(other.m_baseConfig), m_extraParams(other.m_extraParams)
{
    if (other.m_first == nullptr)
        return;
    m_first = Make();
    if (m_first == nullptr)
        throw NException("the colour engine of the copied coloration filter cannot be made again",
                         kErrNoEngine);
    m_free.push_back(m_first);
}

EnginePool::~EnginePool()
{
    // Ends engines through m_made and m_first, not m_free, which repeats the same handles. Every
    // Loan has to be gone by now, since its destructor calls back into the pool.
    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    for (jovChromux engine : m_made)
        calls.m_endChromux(engine);
    if (m_first != nullptr)
        calls.m_endChromux(m_first);
}

jovChromux EnginePool::Make() const
{
    const ColorEngineCalls& calls = ColorEngineCalls::Current();
    jovChromux engine = calls.m_initChromuxWithConfig(m_baseConfig.GetCString(), m_extraParams.GetCString());
    if (engine != nullptr)
        calls.m_setFlags(engine, 0);
    return engine;
}

bool EnginePool::Start(const NString& baseConfig, const NString& extraParams)
{
    m_baseConfig = baseConfig;
    m_extraParams = extraParams;
    m_first = Make();
    if (m_first == nullptr)
        return false;
    m_free.push_back(m_first);
    return true;
}

jovChromux EnginePool::Borrow()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_first == nullptr)
            return nullptr;
        if (!m_free.empty()) {
            jovChromux engine = m_free.back();
            m_free.pop_back();
            return engine;
        }
    }
    // Made outside the lock: starting an engine reads its configuration.
    jovChromux engine = Make();
    if (engine != nullptr) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_made.push_back(engine);
    }
    return engine;
}

void EnginePool::Return(jovChromux engine)
{
    // A failed Borrow leaves its Loan with a null engine; kept in m_free, it would be lent out
    // later as a usable one.
    if (engine == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_free.push_back(engine);
}

EngineTransform::EngineTransform(const EngineTransform& other)
    : m_configurationPath(other.m_configurationPath), m_variablesPath(other.m_variablesPath)
{
    if (other.m_transform != nullptr && !Make(m_configurationPath, m_variablesPath))
        throw NException("the colour engine of the copied coloration filter cannot be made again",
                         kErrNoEngine);
}

EngineTransform::~EngineTransform()
{
    if (m_transform != nullptr)
        ColorEngineCalls::Current().m_closeTransform(&m_transform);
}

bool EngineTransform::Make(const NPath& configuration, const NPath& variables)
{
    m_configurationPath = configuration;
    m_variablesPath = variables;
    // The old transform is closed before the new one is made, so a failure leaves none, while the
    // new paths stay recorded.
    if (m_transform != nullptr)
        ColorEngineCalls::Current().m_closeTransform(&m_transform);
    m_transform = ColorEngineCalls::Current().m_createTransform(m_configurationPath.GetCString(),
                                                                m_variablesPath.GetCString());
    return m_transform != nullptr;
}

} // namespace tvrk::coloration
