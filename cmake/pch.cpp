// The source of a precompiled-header set: empty, the set is its headers (cmake/KvPch.cmake).
