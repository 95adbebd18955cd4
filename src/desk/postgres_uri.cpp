#include "desk/postgres_uri.h"

#include <vector>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded as libpq decodes a URI's parts; a malformed escape is kept as written.
std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// Where a URI's parts lie, found the way libpq finds them: the credentials run from the
// scheme to an '@' met before any '/', the query from the first '?' after them.
struct UriParts {
    std::size_t authority = 0;                   // just past "://"
    std::size_t at = std::string_view::npos;     // the '@' ending the credentials
    std::size_t colon = std::string_view::npos;  // the ':' before a password in them
    std::size_t query = std::string_view::npos;  // the '?'
};

UriParts partsOf(std::string_view uri) {
    UriParts p;
    const std::size_t scheme = uri.find("://");
    p.authority = scheme == std::string_view::npos ? 0 : scheme + 3;
    for (std::size_t i = p.authority; i < uri.size() && uri[i] != '/'; ++i) {
        if (uri[i] == '@') {
            p.at = i;
            break;
        }
    }
    if (p.at != std::string_view::npos) {
        const std::size_t colon = uri.find(':', p.authority);
        if (colon < p.at) p.colon = colon;
    }
    p.query = uri.find('?', p.at == std::string_view::npos ? p.authority : p.at);
    return p;
}

// The query's parameters, "key=value" as written.
std::vector<std::string_view> parametersOf(std::string_view query) {
    std::vector<std::string_view> parameters;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        parameters.push_back(query.substr(start, end - start));
        start = end + 1;
    }
    return parameters;
}

bool isPasswordParameter(std::string_view parameter) {
    return percentDecoded(parameter.substr(0, parameter.find('='))) == "password";
}

}  // namespace

std::string deskUriWithoutPassword(std::string_view uri) {
    const UriParts p = partsOf(uri);
    std::string out(uri.substr(0, p.authority));
    std::size_t from = p.authority;
    if (p.at != std::string_view::npos) {
        const std::size_t userEnd = p.colon != std::string_view::npos ? p.colon : p.at;
        // A user part that held only a password goes whole.
        if (userEnd > p.authority)
            out += std::string(uri.substr(p.authority, userEnd - p.authority)) + "@";
        from = p.at + 1;
    }
    if (p.query == std::string_view::npos) return out + std::string(uri.substr(from));
    out += uri.substr(from, p.query - from);
    std::string kept;
    for (std::string_view parameter : parametersOf(uri.substr(p.query + 1))) {
        if (isPasswordParameter(parameter)) continue;
        if (!kept.empty()) kept += '&';
        kept += parameter;
    }
    if (!kept.empty()) out += "?" + kept;
    return out;
}

std::string withoutPasswordsOf(std::string_view uri, std::string message) {
    const UriParts p = partsOf(uri);
    std::vector<std::string> secrets;
    if (p.colon != std::string_view::npos) {
        secrets.emplace_back(uri.substr(p.colon + 1, p.at - p.colon - 1));
    }
    if (p.query != std::string_view::npos) {
        for (std::string_view parameter : parametersOf(uri.substr(p.query + 1))) {
            if (!isPasswordParameter(parameter)) continue;
            const std::size_t equals = parameter.find('=');
            if (equals != std::string_view::npos)
                secrets.emplace_back(parameter.substr(equals + 1));
        }
    }
    const std::size_t written = secrets.size();
    for (std::size_t i = 0; i < written; ++i) secrets.push_back(percentDecoded(secrets[i]));
    for (const std::string& secret : secrets) {
        if (secret.empty()) continue;
        for (std::size_t at = message.find(secret); at != std::string::npos;
             at = message.find(secret, at + 3)) {
            message.replace(at, secret.size(), "***");
        }
    }
    return message;
}
