// Requests that leave the program: a web page in the browser, a document
// or address opened through the shell, a phone call and an SMS; and the
// program's title, which names it to the user in them.
//
// Addresses and numbers come from the service's data (article and banner
// links), so each call accepts only what it is meant for: web addresses
// (and e-mail through the shell), and well-formed phone numbers.
#pragma once

#include <string>

// The language table's "title" text.
std::wstring GetAppTitle();

// Opens an http or https address (a scheme-less "maps." address as http)
// or a mailto address with the shell's default handler (the mail program
// gets its recipients, subject and body only). Anything else is refused:
// false.
bool OpenUrl(const std::wstring& address);

// Starts the device's browser with an http or https address; false for
// anything else or when the browser cannot be started.
bool OpenInBrowser(const std::wstring& address);

// Asks the phone to call the number (digits, "+", "*", "#", blanks,
// hyphens, dots and brackets), prompting first. Without a phone, or for a
// number that is not one, the user is told that no call can be made.
void MakePhoneCall(const std::wstring& number);

// Opens the messaging program with a new SMS to the number, which may hold
// only digits, "+", "*", "#" and blanks; any other number is refused.
void SendSms(const std::wstring& number);
