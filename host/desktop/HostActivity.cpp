// The desktop host activity (filled in with archive unpacking, the back key and the outside pages).
namespace host {}
