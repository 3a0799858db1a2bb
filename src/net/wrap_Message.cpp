// Message for scripts: the four fields of one received message.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "net/Message.h"

ROOK_SCRIPT_FACE(Message) {
    using rook::Message;

    rook::lua::ClassBuilder<Message>(env, "Message")
        .Constructor<>()
        .Field("PacketId", &Message::PacketId)
        .Field("MsgName", &Message::MsgName)
        .Field("ReqId", &Message::ReqId)
        .Field("Data", &Message::Data)
        // A message body can be megabytes: the collector must see it.
        .NativeBytes([](const Message& m) { return m.MsgName.capacity() + m.Data.capacity(); });
}
