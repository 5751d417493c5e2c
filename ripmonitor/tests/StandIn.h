#pragma once

#include "ripmonitor/tests/PrivateHome.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>

class QNQueue;
class QThread;

// Binds the stand-in RIP engine (beside the test binary) unless it is bound;
// true when it is bound.
bool BindStandInEngine();

// Writes a stand-in job file: a root element "Job" carrying `attributes` (raw
// XML attribute text such as pages="2" exportResult="7") that script the run.
bool WriteJob(const QString& path, const QString& attributes = QString());

// A test that runs stand-in jobs: a private HOME, the stand-in engine bound and
// a folder for the job files.
class StandInJobTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Writes the job file of that name into the job folder; answers its path.
    QString Job(const QString& name, const QString& attributes = QString());
    // The text of a cell of the queue's table.
    static QString Cell(const QNQueue& queue, int row, int column);

    PrivateHome home;
    QString jobs;
};

// Runs `whileHeld` on the calling thread the next time `thread` starts, while the
// thread waits before its work: whatever `whileHeld` asks finds the thread busy,
// however fast its work would be. The calling thread must run its event loop.
void RunWhileStarting(QThread* thread, std::function<void()> whileHeld);
