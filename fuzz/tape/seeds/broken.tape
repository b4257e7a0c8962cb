Enter "open
{ q { w } }
