addIndex("area-1-2.html","R&D.DOC\nMüLLER.TXT\nPLAIN.ZIP","about 2|and 0|ascii 1|beyond 1|development 0|doc 0|it 2|letter 1|müller 1|nothing 2|odd 2|plain 2|research 0|txt 1|zip 2");
