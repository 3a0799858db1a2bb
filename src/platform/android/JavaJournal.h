#pragma once
// Every call that crosses the Java bridge, in order: calls into the Java layer and the one-string
// messages it sends back to scene objects. Secrets never reach an entry in clear: an argument
// whose parameter is named like a key, token, password, secret or signature, and any text that
// contains a registered secret (the SDK app key), is shown masked.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/JavaValue.h"

namespace rook::android {

struct JavaCall {
    enum class Kind { Call, StaticCall, Message };
    Kind kind = Kind::Call;
    std::string className;  // for a message: the receiving scene object
    std::string method;
    std::vector<std::string> args;  // as DescribeJavaValue shows them, masked
    std::string error;              // the exception the call ended in, if any
};

class JavaJournal {
public:
    // Returns the entry's index, for RecordError.
    static std::size_t RecordCall(JavaCall::Kind kind, const std::string& className, const std::string& method,
                                  const std::vector<std::string>& params, const JavaArgs& args);
    // Marks entry `index` as failed with `error`; the call may have journalled more meanwhile.
    static void RecordError(std::size_t index, const std::string& error);
    static void RecordMessage(const std::string& objectName, const std::string& method, const std::string& arg);

    static std::vector<JavaCall> Entries();
    static void Clear();

    // `Class.method(args)`, `Class::method(args)` for a static call, `-> Object.method(arg)` for
    // a message; a failed call ends in " !! " and the error.
    static std::string Format(const JavaCall& entry);

    // Texts masked wherever they appear in an argument. Empty texts are ignored.
    static void AddSecret(std::string secret);
    static bool IsSecretName(std::string_view paramName);
    // "****" and the last 2 characters; just "****" for texts shorter than 8, which would
    // give too much away.
    static std::string Mask(std::string_view secret);

private:
    static std::string MaskSecrets(std::string text);

    static std::mutex lock_;
    static std::vector<JavaCall> entries_;
    static std::vector<std::string> secrets_;
};

}  // namespace rook::android
