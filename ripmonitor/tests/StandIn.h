#pragma once

#include <QString>

// Binds the stand-in RIP engine (beside the test binary) unless it is bound;
// true when it is bound.
bool BindStandInEngine();

// Writes a stand-in job file: a root element "Job" carrying `attributes` (raw
// XML attribute text such as pages="2" exportResult="7") that script the run.
bool WriteJob(const QString& path, const QString& attributes = QString());
