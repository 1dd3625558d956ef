// Messages to the user and the web browser.
#pragma once
#include "Core.h"

// A plain modal message box.
void MessageBox(const String& message);

// Opens the address in the default web browser.
void ShowURL(const String& url);
