#pragma once

// Registers every frame class of the schema browser and the describe window, as the program
// does at start.
void RegisterBrowserFrames();
