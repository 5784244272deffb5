#include <genicam/Node.h>
#include <genicam/Values.h>

namespace GenApi {

// For nodes of other libraries, which know nothing of these. Our own nodes answer without a cast.
IValue* INode::AsValue() { return dynamic_cast<IValue*>(this); }
IInteger* INode::AsInteger() { return dynamic_cast<IInteger*>(this); }
IFloat* INode::AsFloat() { return dynamic_cast<IFloat*>(this); }
IEnumeration* INode::AsEnumeration() { return dynamic_cast<IEnumeration*>(this); }
IBoolean* INode::AsBoolean() { return dynamic_cast<IBoolean*>(this); }
ICommand* INode::AsCommand() { return dynamic_cast<ICommand*>(this); }
IString* INode::AsString() { return dynamic_cast<IString*>(this); }
IRegister* INode::AsRegister() { return dynamic_cast<IRegister*>(this); }

}  // namespace GenApi
