/*
 * Answers the requests of one connection: Handle picks the reply by message name and returns
 * frames for the caller to send in order. A reply is written as protobuf text format and turned
 * into bytes by Make, so text from the client goes through Quoted first. The one state that
 * changes is account_, set by a successful Login and required by an echo. Check belongs before a
 * session is used, since the handlers look fields up by name and use the result without a null
 * test.
 */
#include "cli/serve/DemoSession.h"

#include <google/protobuf/stubs/strutil.h>
#include <google/protobuf/text_format.h>

namespace rook::serve {
namespace {

namespace gpb = google::protobuf;
using Cpp = gpb::FieldDescriptor;

// Without the escapes, a quote in an echoed text or a message name would end the text-format
// literal early, and Make would fail or read extra fields.
std::string Quoted(const std::string& text) { return "\"" + gpb::CEscape(text) + "\""; }

struct Resource {
    const char* kind;
    int64_t amount;
};
// The kinds are enum value names that the text-format parser looks up. Check asks just that the
// field is an enum, so a schema without one of these names makes Make throw at login.
constexpr Resource kStartingResources[] = {{"GOLD", 1000}, {"WOOD", 500}, {"STONE", 250}};

}  // namespace

void DemoSession::Check(const GameSchema& schema) {
    schema.Require(kLoginRequest, "account", Cpp::CPPTYPE_STRING);
    schema.Require(kLoginAnswer, "ok", Cpp::CPPTYPE_BOOL);
    schema.Require(kLoginAnswer, "player_id", Cpp::CPPTYPE_INT64);
    schema.Require(kLoginAnswer, "reason", Cpp::CPPTYPE_STRING);
    schema.Require(kEchoRequest, "text", Cpp::CPPTYPE_STRING);
    schema.Require(kEchoAnswer, "text", Cpp::CPPTYPE_STRING);
    schema.Require(kWelcome, "text", Cpp::CPPTYPE_STRING);
    schema.Require(kResourceUpdate, "kind", Cpp::CPPTYPE_ENUM);
    schema.Require(kResourceUpdate, "amount", Cpp::CPPTYPE_INT64);
    schema.Require(kPushEnd, "count", Cpp::CPPTYPE_INT32);
    schema.Require(kError, "request", Cpp::CPPTYPE_STRING);
    schema.Require(kError, "reason", Cpp::CPPTYPE_STRING);
}

Message DemoSession::Make(const std::string& name, int32_t reqId, const std::string& textFormat) const {
    auto message = schema_.New(name);
    if (!gpb::TextFormat::ParseFromString(textFormat, message.get()))
        throw SchemaError(schema_.source() + ": " + name + " cannot hold " + textFormat);
    return Message{0, name, reqId, message->SerializeAsString()};
}

Outgoing DemoSession::Error(const Request& request, const std::string& reason) const {
    return {{Make(kError, request.reqId, "request: " + Quoted(request.name) + " reason: " + Quoted(reason))}, false};
}

std::vector<Outgoing> DemoSession::Login(const Request& request) {
    auto login = schema_.New(kLoginRequest);
    if (!login->ParseFromString(request.payload)) return {Error(request, "the payload is not a " + request.name)};
    // Tested after the parse, so a malformed second login is reported as malformed.
    if (!account_.empty()) return {Error(request, "already logged in as " + account_)};
    const std::string account = login->GetReflection()->GetString(*login, login->GetDescriptor()->FindFieldByName("account"));
    if (account.empty())
        return {{{Make(kLoginAnswer, request.reqId, "ok: false reason: \"the account is empty\"")}, false}};
    account_ = account;
    std::vector<Outgoing> frames;
    frames.push_back({{Make(kLoginAnswer, request.reqId, "ok: true player_id: " + std::to_string(playerId_))}, false});
    Outgoing push{{}, true};
    push.messages.push_back(Make(kWelcome, 0, "text: " + Quoted("welcome, " + account)));
    for (const Resource& r : kStartingResources)
        push.messages.push_back(
            Make(kResourceUpdate, 0, std::string("kind: ") + r.kind + " amount: " + std::to_string(r.amount)));
    // The size is taken before this message is appended, so PushEnd does not count itself: one
    // welcome and three resources give 4.
    push.messages.push_back(Make(kPushEnd, 0, "count: " + std::to_string(push.messages.size())));
    frames.push_back(std::move(push));
    return frames;
}

std::vector<Outgoing> DemoSession::Handle(const Request& request) {
    if (request.name == kLoginRequest) return Login(request);
    if (request.name == kEchoRequest) {
        auto echo = schema_.New(kEchoRequest);
        if (!echo->ParseFromString(request.payload)) return {Error(request, "the payload is not a " + request.name)};
        if (account_.empty()) return {Error(request, "log in first")};
        const std::string text = echo->GetReflection()->GetString(*echo, echo->GetDescriptor()->FindFieldByName("text"));
        return {{{Make(kEchoAnswer, request.reqId, "text: " + Quoted(text))}, false}};
    }
    return {Error(request, "unknown message")};
}

std::string DemoSession::Describe(const std::string& name, const std::string& data) const {
    // New would throw for an unknown name, and the name can come straight from the client, so such
    // a message is shown by its size alone.
    if (!schema_.Find(name)) return "(" + std::to_string(data.size()) + " bytes)";
    auto message = schema_.New(name);
    if (!message->ParseFromString(data)) return "(undecodable)";
    const std::string text = message->ShortDebugString();
    return "{" + text + "}";
}

}  // namespace rook::serve
