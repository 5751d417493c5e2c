// TEMPORARY: stands in for the library's export macro until it is on main.
#pragma once
#define JOVADM_API __attribute__((visibility("default")))
