/*
 * Declares the function from which Probe takes its result.
 */
#pragma once

int Help();
