#pragma once
// Identifiers of the executable's resources, shared by the resource script and the code.

#define IDI_GLIMMET 1
#define IDI_GLIMMET_BUSY 2
