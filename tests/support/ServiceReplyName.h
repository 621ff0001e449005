// The service names each reply's top element after its request
// ("GetRubricsResult"); test replies framed under the generic "<R>" take that
// name here, so that each need not spell it.
#pragma once

#include <string>

// The reply under request + "Result" when it is framed as "<R>...</R>" (a
// reply cut short keeps its missing end); any other reply as it is.
template <typename Text>
Text ReplyOf(const Text& request, const Text& reply) {
    using Char = typename Text::value_type;
    const Text open{Char('<'), Char('R'), Char('>')};
    const Text close{Char('<'), Char('/'), Char('R'), Char('>')};
    if (reply.compare(0, open.size(), open) != 0) return reply;
    const bool closed = reply.size() >= open.size() + close.size() &&
                        reply.compare(reply.size() - close.size(), close.size(), close) == 0;
    const Text suffix{Char('R'), Char('e'), Char('s'), Char('u'), Char('l'), Char('t')};
    const Text name = request + suffix;
    const Text inner = reply.substr(open.size(), reply.size() - open.size() - (closed ? close.size() : 0));
    Text named = Text(1, Char('<')) + name + Char('>') + inner;
    if (closed) named += Text{Char('<'), Char('/')} + name + Char('>');
    return named;
}

inline std::wstring ReplyOf(const wchar_t* request, const std::wstring& reply) {
    return ReplyOf(std::wstring(request), reply);
}
inline std::string ReplyOf(const char* request, const std::string& reply) {
    return ReplyOf(std::string(request), reply);
}
