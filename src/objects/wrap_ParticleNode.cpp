// ParticleNode for scripts: Play, the collected systems and how many Play starts.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "objects/ParticleNode.h"

ROOK_SCRIPT_FACE(ParticleNode) {
    using rook::ParticleNode;
    rook::lua::ClassBuilder<ParticleNode>(env, "ParticleNode")
        .Base<rook::engine::Component>()
        .Field("_particleList", &ParticleNode::_particleList)
        .Field("_count", &ParticleNode::_count)
        .Method("Play", &ParticleNode::Play);
}
