#pragma once
// The process arguments, exported by the core and stored by the app's main before anything
// else runs. The core reads its own options from them.
extern int zeliArgc;
extern char** zeliArgv;
