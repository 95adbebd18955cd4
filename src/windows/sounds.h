// The program's two sounds. Each plays to its end before it returns.
#pragma once

// A refused key or a help request: 2000 Hz for 100 ms.
void beep();
// A window move refused for lack of memory: 800 Hz for 150 ms, then 600 Hz for 100 ms.
void bleep();
