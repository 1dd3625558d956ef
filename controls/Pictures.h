// The program's built-in pictures, each opened on first use and kept; nullptr when it cannot be
// opened (the next call tries again).
#pragma once
#include "platform/Graphics.h"

std::shared_ptr<Picture> brantel_logo_65x17();
std::shared_ptr<Picture> vorlynlogowhite();
std::shared_ptr<Picture> copy512();
std::shared_ptr<Picture> save512();
std::shared_ptr<Picture> fennowixad();
std::shared_ptr<Picture> broom();
