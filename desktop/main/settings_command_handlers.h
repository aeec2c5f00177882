// The settings menu's command handlers: ENVIRON (129), LOGOPTION (131),
// ENVDIR (130), and saving the information window's lines (134).
#pragma once
#include <cstdint>

class MainWindow;

void EnvironCommand(MainWindow& main, uint32_t id);
void LogOptionCommand(MainWindow& main, uint32_t id);
void EnvdirCommand(MainWindow& main, uint32_t id);
// The open information window saves its lines; without one, message 2122.
void SaveBackLogCommand(MainWindow& main, uint32_t id);
