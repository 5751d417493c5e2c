#pragma once
// Test code is left out: its files may reach each other.

int Probe();
