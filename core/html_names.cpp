// The names of HTML's character references, as browsers know them, and the rule that finds one in text.
#include "core/html_names.h"

#include <cstddef>
#include <cstdint>

namespace {

// Every name of a character reference, sorted by bytes; each stands for its characters when written with ';'.
// Copied from the HTML standard's table (the same list as Python's html.entities.html5).
constexpr char fullNames[] =
    "AElig AMP Aacute Abreve Acirc Acy Afr Agrave Alpha Amacr And Aogon Aopf ApplyFunction Aring Ascr Assign "
    "Atilde Auml Backslash Barv Barwed Bcy Because Bernoullis Beta Bfr Bopf Breve Bscr Bumpeq CHcy COPY Cacute "
    "Cap CapitalDifferentialD Cayleys Ccaron Ccedil Ccirc Cconint Cdot Cedilla CenterDot Cfr Chi CircleDot "
    "CircleMinus CirclePlus CircleTimes ClockwiseContourIntegral CloseCurlyDoubleQuote CloseCurlyQuote Colon "
    "Colone Congruent Conint ContourIntegral Copf Coproduct CounterClockwiseContourIntegral Cross Cscr Cup CupCap "
    "DD DDotrahd DJcy DScy DZcy Dagger Darr Dashv Dcaron Dcy Del Delta Dfr DiacriticalAcute DiacriticalDot "
    "DiacriticalDoubleAcute DiacriticalGrave DiacriticalTilde Diamond DifferentialD Dopf Dot DotDot DotEqual "
    "DoubleContourIntegral DoubleDot DoubleDownArrow DoubleLeftArrow DoubleLeftRightArrow DoubleLeftTee "
    "DoubleLongLeftArrow DoubleLongLeftRightArrow DoubleLongRightArrow DoubleRightArrow DoubleRightTee "
    "DoubleUpArrow DoubleUpDownArrow DoubleVerticalBar DownArrow DownArrowBar DownArrowUpArrow DownBreve "
    "DownLeftRightVector DownLeftTeeVector DownLeftVector DownLeftVectorBar DownRightTeeVector DownRightVector "
    "DownRightVectorBar DownTee DownTeeArrow Downarrow Dscr Dstrok ENG ETH Eacute Ecaron Ecirc Ecy Edot Efr "
    "Egrave Element Emacr EmptySmallSquare EmptyVerySmallSquare Eogon Eopf Epsilon Equal EqualTilde Equilibrium "
    "Escr Esim Eta Euml Exists ExponentialE Fcy Ffr FilledSmallSquare FilledVerySmallSquare Fopf ForAll "
    "Fouriertrf Fscr GJcy GT Gamma Gammad Gbreve Gcedil Gcirc Gcy Gdot Gfr Gg Gopf GreaterEqual GreaterEqualLess "
    "GreaterFullEqual GreaterGreater GreaterLess GreaterSlantEqual GreaterTilde Gscr Gt HARDcy Hacek Hat Hcirc "
    "Hfr HilbertSpace Hopf HorizontalLine Hscr Hstrok HumpDownHump HumpEqual IEcy IJlig IOcy Iacute Icirc Icy "
    "Idot Ifr Igrave Im Imacr ImaginaryI Implies Int Integral Intersection InvisibleComma InvisibleTimes Iogon "
    "Iopf Iota Iscr Itilde Iukcy Iuml Jcirc Jcy Jfr Jopf Jscr Jsercy Jukcy KHcy KJcy Kappa Kcedil Kcy Kfr Kopf "
    "Kscr LJcy LT Lacute Lambda Lang Laplacetrf Larr Lcaron Lcedil Lcy LeftAngleBracket LeftArrow LeftArrowBar "
    "LeftArrowRightArrow LeftCeiling LeftDoubleBracket LeftDownTeeVector LeftDownVector LeftDownVectorBar "
    "LeftFloor LeftRightArrow LeftRightVector LeftTee LeftTeeArrow LeftTeeVector LeftTriangle LeftTriangleBar "
    "LeftTriangleEqual LeftUpDownVector LeftUpTeeVector LeftUpVector LeftUpVectorBar LeftVector LeftVectorBar "
    "Leftarrow Leftrightarrow LessEqualGreater LessFullEqual LessGreater LessLess LessSlantEqual LessTilde Lfr Ll "
    "Lleftarrow Lmidot LongLeftArrow LongLeftRightArrow LongRightArrow Longleftarrow Longleftrightarrow "
    "Longrightarrow Lopf LowerLeftArrow LowerRightArrow Lscr Lsh Lstrok Lt Map Mcy MediumSpace Mellintrf Mfr "
    "MinusPlus Mopf Mscr Mu NJcy Nacute Ncaron Ncedil Ncy NegativeMediumSpace NegativeThickSpace "
    "NegativeThinSpace NegativeVeryThinSpace NestedGreaterGreater NestedLessLess NewLine Nfr NoBreak "
    "NonBreakingSpace Nopf Not NotCongruent NotCupCap NotDoubleVerticalBar NotElement NotEqual NotEqualTilde "
    "NotExists NotGreater NotGreaterEqual NotGreaterFullEqual NotGreaterGreater NotGreaterLess "
    "NotGreaterSlantEqual NotGreaterTilde NotHumpDownHump NotHumpEqual NotLeftTriangle NotLeftTriangleBar "
    "NotLeftTriangleEqual NotLess NotLessEqual NotLessGreater NotLessLess NotLessSlantEqual NotLessTilde "
    "NotNestedGreaterGreater NotNestedLessLess NotPrecedes NotPrecedesEqual NotPrecedesSlantEqual "
    "NotReverseElement NotRightTriangle NotRightTriangleBar NotRightTriangleEqual NotSquareSubset "
    "NotSquareSubsetEqual NotSquareSuperset NotSquareSupersetEqual NotSubset NotSubsetEqual NotSucceeds "
    "NotSucceedsEqual NotSucceedsSlantEqual NotSucceedsTilde NotSuperset NotSupersetEqual NotTilde NotTildeEqual "
    "NotTildeFullEqual NotTildeTilde NotVerticalBar Nscr Ntilde Nu OElig Oacute Ocirc Ocy Odblac Ofr Ograve Omacr "
    "Omega Omicron Oopf OpenCurlyDoubleQuote OpenCurlyQuote Or Oscr Oslash Otilde Otimes Ouml OverBar OverBrace "
    "OverBracket OverParenthesis PartialD Pcy Pfr Phi Pi PlusMinus Poincareplane Popf Pr Precedes PrecedesEqual "
    "PrecedesSlantEqual PrecedesTilde Prime Product Proportion Proportional Pscr Psi QUOT Qfr Qopf Qscr RBarr REG "
    "Racute Rang Rarr Rarrtl Rcaron Rcedil Rcy Re ReverseElement ReverseEquilibrium ReverseUpEquilibrium Rfr Rho "
    "RightAngleBracket RightArrow RightArrowBar RightArrowLeftArrow RightCeiling RightDoubleBracket "
    "RightDownTeeVector RightDownVector RightDownVectorBar RightFloor RightTee RightTeeArrow RightTeeVector "
    "RightTriangle RightTriangleBar RightTriangleEqual RightUpDownVector RightUpTeeVector RightUpVector "
    "RightUpVectorBar RightVector RightVectorBar Rightarrow Ropf RoundImplies Rrightarrow Rscr Rsh RuleDelayed "
    "SHCHcy SHcy SOFTcy Sacute Sc Scaron Scedil Scirc Scy Sfr ShortDownArrow ShortLeftArrow ShortRightArrow "
    "ShortUpArrow Sigma SmallCircle Sopf Sqrt Square SquareIntersection SquareSubset SquareSubsetEqual "
    "SquareSuperset SquareSupersetEqual SquareUnion Sscr Star Sub Subset SubsetEqual Succeeds SucceedsEqual "
    "SucceedsSlantEqual SucceedsTilde SuchThat Sum Sup Superset SupersetEqual Supset THORN TRADE TSHcy TScy Tab "
    "Tau Tcaron Tcedil Tcy Tfr Therefore Theta ThickSpace ThinSpace Tilde TildeEqual TildeFullEqual TildeTilde "
    "Topf TripleDot Tscr Tstrok Uacute Uarr Uarrocir Ubrcy Ubreve Ucirc Ucy Udblac Ufr Ugrave Umacr UnderBar "
    "UnderBrace UnderBracket UnderParenthesis Union UnionPlus Uogon Uopf UpArrow UpArrowBar UpArrowDownArrow "
    "UpDownArrow UpEquilibrium UpTee UpTeeArrow Uparrow Updownarrow UpperLeftArrow UpperRightArrow Upsi Upsilon "
    "Uring Uscr Utilde Uuml VDash Vbar Vcy Vdash Vdashl Vee Verbar Vert VerticalBar VerticalLine "
    "VerticalSeparator VerticalTilde VeryThinSpace Vfr Vopf Vscr Vvdash Wcirc Wedge Wfr Wopf Wscr Xfr Xi Xopf "
    "Xscr YAcy YIcy YUcy Yacute Ycirc Ycy Yfr Yopf Yscr Yuml ZHcy Zacute Zcaron Zcy Zdot ZeroWidthSpace Zeta Zfr "
    "Zopf Zscr aacute abreve ac acE acd acirc acute acy aelig af afr agrave alefsym aleph alpha amacr amalg amp "
    "and andand andd andslope andv ang ange angle angmsd angmsdaa angmsdab angmsdac angmsdad angmsdae angmsdaf "
    "angmsdag angmsdah angrt angrtvb angrtvbd angsph angst angzarr aogon aopf ap apE apacir ape apid apos approx "
    "approxeq aring ascr ast asymp asympeq atilde auml awconint awint bNot backcong backepsilon backprime backsim "
    "backsimeq barvee barwed barwedge bbrk bbrktbrk bcong bcy bdquo becaus because bemptyv bepsi bernou beta beth "
    "between bfr bigcap bigcirc bigcup bigodot bigoplus bigotimes bigsqcup bigstar bigtriangledown bigtriangleup "
    "biguplus bigvee bigwedge bkarow blacklozenge blacksquare blacktriangle blacktriangledown blacktriangleleft "
    "blacktriangleright blank blk12 blk14 blk34 block bne bnequiv bnot bopf bot bottom bowtie boxDL boxDR boxDl "
    "boxDr boxH boxHD boxHU boxHd boxHu boxUL boxUR boxUl boxUr boxV boxVH boxVL boxVR boxVh boxVl boxVr boxbox "
    "boxdL boxdR boxdl boxdr boxh boxhD boxhU boxhd boxhu boxminus boxplus boxtimes boxuL boxuR boxul boxur boxv "
    "boxvH boxvL boxvR boxvh boxvl boxvr bprime breve brvbar bscr bsemi bsim bsime bsol bsolb bsolhsub bull "
    "bullet bump bumpE bumpe bumpeq cacute cap capand capbrcup capcap capcup capdot caps caret caron ccaps ccaron "
    "ccedil ccirc ccups ccupssm cdot cedil cemptyv cent centerdot cfr chcy check checkmark chi cir cirE circ "
    "circeq circlearrowleft circlearrowright circledR circledS circledast circledcirc circleddash cire cirfnint "
    "cirmid cirscir clubs clubsuit colon colone coloneq comma commat comp compfn complement complexes cong "
    "congdot conint copf coprod copy copysr crarr cross cscr csub csube csup csupe ctdot cudarrl cudarrr cuepr "
    "cuesc cularr cularrp cup cupbrcap cupcap cupcup cupdot cupor cups curarr curarrm curlyeqprec curlyeqsucc "
    "curlyvee curlywedge curren curvearrowleft curvearrowright cuvee cuwed cwconint cwint cylcty dArr dHar dagger "
    "daleth darr dash dashv dbkarow dblac dcaron dcy dd ddagger ddarr ddotseq deg delta demptyv dfisht dfr dharl "
    "dharr diam diamond diamondsuit diams die digamma disin div divide divideontimes divonx djcy dlcorn dlcrop "
    "dollar dopf dot doteq doteqdot dotminus dotplus dotsquare doublebarwedge downarrow downdownarrows "
    "downharpoonleft downharpoonright drbkarow drcorn drcrop dscr dscy dsol dstrok dtdot dtri dtrif duarr duhar "
    "dwangle dzcy dzigrarr eDDot eDot eacute easter ecaron ecir ecirc ecolon ecy edot ee efDot efr eg egrave egs "
    "egsdot el elinters ell els elsdot emacr empty emptyset emptyv emsp emsp13 emsp14 eng ensp eogon eopf epar "
    "eparsl eplus epsi epsilon epsiv eqcirc eqcolon eqsim eqslantgtr eqslantless equals equest equiv equivDD "
    "eqvparsl erDot erarr escr esdot esim eta eth euml euro excl exist expectation exponentiale fallingdotseq fcy "
    "female ffilig fflig ffllig ffr filig fjlig flat fllig fltns fnof fopf forall fork forkv fpartint frac12 "
    "frac13 frac14 frac15 frac16 frac18 frac23 frac25 frac34 frac35 frac38 frac45 frac56 frac58 frac78 frasl "
    "frown fscr gE gEl gacute gamma gammad gap gbreve gcirc gcy gdot ge gel geq geqq geqslant ges gescc gesdot "
    "gesdoto gesdotol gesl gesles gfr gg ggg gimel gjcy gl glE gla glj gnE gnap gnapprox gne gneq gneqq gnsim "
    "gopf grave gscr gsim gsime gsiml gt gtcc gtcir gtdot gtlPar gtquest gtrapprox gtrarr gtrdot gtreqless "
    "gtreqqless gtrless gtrsim gvertneqq gvnE hArr hairsp half hamilt hardcy harr harrcir harrw hbar hcirc hearts "
    "heartsuit hellip hercon hfr hksearow hkswarow hoarr homtht hookleftarrow hookrightarrow hopf horbar hscr "
    "hslash hstrok hybull hyphen iacute ic icirc icy iecy iexcl iff ifr igrave ii iiiint iiint iinfin iiota ijlig "
    "imacr image imagline imagpart imath imof imped in incare infin infintie inodot int intcal integers intercal "
    "intlarhk intprod iocy iogon iopf iota iprod iquest iscr isin isinE isindot isins isinsv isinv it itilde "
    "iukcy iuml jcirc jcy jfr jmath jopf jscr jsercy jukcy kappa kappav kcedil kcy kfr kgreen khcy kjcy kopf kscr "
    "lAarr lArr lAtail lBarr lE lEg lHar lacute laemptyv lagran lambda lang langd langle lap laquo larr larrb "
    "larrbfs larrfs larrhk larrlp larrpl larrsim larrtl lat latail late lates lbarr lbbrk lbrace lbrack lbrke "
    "lbrksld lbrkslu lcaron lcedil lceil lcub lcy ldca ldquo ldquor ldrdhar ldrushar ldsh le leftarrow "
    "leftarrowtail leftharpoondown leftharpoonup leftleftarrows leftrightarrow leftrightarrows leftrightharpoons "
    "leftrightsquigarrow leftthreetimes leg leq leqq leqslant les lescc lesdot lesdoto lesdotor lesg lesges "
    "lessapprox lessdot lesseqgtr lesseqqgtr lessgtr lesssim lfisht lfloor lfr lg lgE lhard lharu lharul lhblk "
    "ljcy ll llarr llcorner llhard lltri lmidot lmoust lmoustache lnE lnap lnapprox lne lneq lneqq lnsim loang "
    "loarr lobrk longleftarrow longleftrightarrow longmapsto longrightarrow looparrowleft looparrowright lopar "
    "lopf loplus lotimes lowast lowbar loz lozenge lozf lpar lparlt lrarr lrcorner lrhar lrhard lrm lrtri lsaquo "
    "lscr lsh lsim lsime lsimg lsqb lsquo lsquor lstrok lt ltcc ltcir ltdot lthree ltimes ltlarr ltquest ltrPar "
    "ltri ltrie ltrif lurdshar luruhar lvertneqq lvnE mDDot macr male malt maltese map mapsto mapstodown "
    "mapstoleft mapstoup marker mcomma mcy mdash measuredangle mfr mho micro mid midast midcir middot minus "
    "minusb minusd minusdu mlcp mldr mnplus models mopf mp mscr mstpos mu multimap mumap nGg nGt nGtv nLeftarrow "
    "nLeftrightarrow nLl nLt nLtv nRightarrow nVDash nVdash nabla nacute nang nap napE napid napos napprox natur "
    "natural naturals nbsp nbump nbumpe ncap ncaron ncedil ncong ncongdot ncup ncy ndash ne neArr nearhk nearr "
    "nearrow nedot nequiv nesear nesim nexist nexists nfr ngE nge ngeq ngeqq ngeqslant nges ngsim ngt ngtr nhArr "
    "nharr nhpar ni nis nisd niv njcy nlArr nlE nlarr nldr nle nleftarrow nleftrightarrow nleq nleqq nleqslant "
    "nles nless nlsim nlt nltri nltrie nmid nopf not notin notinE notindot notinva notinvb notinvc notni notniva "
    "notnivb notnivc npar nparallel nparsl npart npolint npr nprcue npre nprec npreceq nrArr nrarr nrarrc nrarrw "
    "nrightarrow nrtri nrtrie nsc nsccue nsce nscr nshortmid nshortparallel nsim nsime nsimeq nsmid nspar nsqsube "
    "nsqsupe nsub nsubE nsube nsubset nsubseteq nsubseteqq nsucc nsucceq nsup nsupE nsupe nsupset nsupseteq "
    "nsupseteqq ntgl ntilde ntlg ntriangleleft ntrianglelefteq ntriangleright ntrianglerighteq nu num numero "
    "numsp nvDash nvHarr nvap nvdash nvge nvgt nvinfin nvlArr nvle nvlt nvltrie nvrArr nvrtrie nvsim nwArr nwarhk "
    "nwarr nwarrow nwnear oS oacute oast ocir ocirc ocy odash odblac odiv odot odsold oelig ofcir ofr ogon ograve "
    "ogt ohbar ohm oint olarr olcir olcross oline olt omacr omega omicron omid ominus oopf opar operp oplus or "
    "orarr ord order orderof ordf ordm origof oror orslope orv oscr oslash osol otilde otimes otimesas ouml ovbar "
    "par para parallel parsim parsl part pcy percnt period permil perp pertenk pfr phi phiv phmmat phone pi "
    "pitchfork piv planck planckh plankv plus plusacir plusb pluscir plusdo plusdu pluse plusmn plussim plustwo "
    "pm pointint popf pound pr prE prap prcue pre prec precapprox preccurlyeq preceq precnapprox precneqq "
    "precnsim precsim prime primes prnE prnap prnsim prod profalar profline profsurf prop propto prsim prurel "
    "pscr psi puncsp qfr qint qopf qprime qscr quaternions quatint quest questeq quot rAarr rArr rAtail rBarr "
    "rHar race racute radic raemptyv rang rangd range rangle raquo rarr rarrap rarrb rarrbfs rarrc rarrfs rarrhk "
    "rarrlp rarrpl rarrsim rarrtl rarrw ratail ratio rationals rbarr rbbrk rbrace rbrack rbrke rbrksld rbrkslu "
    "rcaron rcedil rceil rcub rcy rdca rdldhar rdquo rdquor rdsh real realine realpart reals rect reg rfisht "
    "rfloor rfr rhard rharu rharul rho rhov rightarrow rightarrowtail rightharpoondown rightharpoonup "
    "rightleftarrows rightleftharpoons rightrightarrows rightsquigarrow rightthreetimes ring risingdotseq rlarr "
    "rlhar rlm rmoust rmoustache rnmid roang roarr robrk ropar ropf roplus rotimes rpar rpargt rppolint rrarr "
    "rsaquo rscr rsh rsqb rsquo rsquor rthree rtimes rtri rtrie rtrif rtriltri ruluhar rx sacute sbquo sc scE "
    "scap scaron sccue sce scedil scirc scnE scnap scnsim scpolint scsim scy sdot sdotb sdote seArr searhk searr "
    "searrow sect semi seswar setminus setmn sext sfr sfrown sharp shchcy shcy shortmid shortparallel shy sigma "
    "sigmaf sigmav sim simdot sime simeq simg simgE siml simlE simne simplus simrarr slarr smallsetminus smashp "
    "smeparsl smid smile smt smte smtes softcy sol solb solbar sopf spades spadesuit spar sqcap sqcaps sqcup "
    "sqcups sqsub sqsube sqsubset sqsubseteq sqsup sqsupe sqsupset sqsupseteq squ square squarf squf srarr sscr "
    "ssetmn ssmile sstarf star starf straightepsilon straightphi strns sub subE subdot sube subedot submult subnE "
    "subne subplus subrarr subset subseteq subseteqq subsetneq subsetneqq subsim subsub subsup succ succapprox "
    "succcurlyeq succeq succnapprox succneqq succnsim succsim sum sung sup sup1 sup2 sup3 supE supdot supdsub "
    "supe supedot suphsol suphsub suplarr supmult supnE supne supplus supset supseteq supseteqq supsetneq "
    "supsetneqq supsim supsub supsup swArr swarhk swarr swarrow swnwar szlig target tau tbrk tcaron tcedil tcy "
    "tdot telrec tfr there4 therefore theta thetasym thetav thickapprox thicksim thinsp thkap thksim thorn tilde "
    "times timesb timesbar timesd tint toea top topbot topcir topf topfork tosa tprime trade triangle "
    "triangledown triangleleft trianglelefteq triangleq triangleright trianglerighteq tridot trie triminus "
    "triplus trisb tritime trpezium tscr tscy tshcy tstrok twixt twoheadleftarrow twoheadrightarrow uArr uHar "
    "uacute uarr ubrcy ubreve ucirc ucy udarr udblac udhar ufisht ufr ugrave uharl uharr uhblk ulcorn ulcorner "
    "ulcrop ultri umacr uml uogon uopf uparrow updownarrow upharpoonleft upharpoonright uplus upsi upsih upsilon "
    "upuparrows urcorn urcorner urcrop uring urtri uscr utdot utilde utri utrif uuarr uuml uwangle vArr vBar "
    "vBarv vDash vangrt varepsilon varkappa varnothing varphi varpi varpropto varr varrho varsigma varsubsetneq "
    "varsubsetneqq varsupsetneq varsupsetneqq vartheta vartriangleleft vartriangleright vcy vdash vee veebar "
    "veeeq vellip verbar vert vfr vltri vnsub vnsup vopf vprop vrtri vscr vsubnE vsubne vsupnE vsupne vzigzag "
    "wcirc wedbar wedge wedgeq weierp wfr wopf wp wr wreath wscr xcap xcirc xcup xdtri xfr xhArr xharr xi xlArr "
    "xlarr xmap xnis xodot xopf xoplus xotime xrArr xrarr xscr xsqcup xuplus xutri xvee xwedge yacute yacy ycirc "
    "ycy yen yfr yicy yopf yscr yucy yuml zacute zcaron zcy zdot zeetrf zeta zfr zhcy zigrarr zopf zscr zwj zwnj";

// The names that also count without ';' (&nbsp, &eacute), as pages from before the ';' rule wrote them.
constexpr char legacyNames[] =
    "AElig AMP Aacute Acirc Agrave Aring Atilde Auml COPY Ccedil ETH Eacute Ecirc Egrave Euml GT Iacute Icirc "
    "Igrave Iuml LT Ntilde Oacute Ocirc Ograve Oslash Otilde Ouml QUOT REG THORN Uacute Ucirc Ugrave Uuml Yacute "
    "aacute acirc acute aelig agrave amp aring atilde auml brvbar ccedil cedil cent copy curren deg divide eacute "
    "ecirc egrave eth euml frac12 frac14 frac34 gt iacute icirc iexcl igrave iquest iuml laquo lt macr micro "
    "middot nbsp not ntilde oacute ocirc ograve ordf ordm oslash otilde ouml para plusmn pound quot raquo reg "
    "sect shy sup1 sup2 sup3 szlig thorn times uacute ucirc ugrave uml uuml yacute yen yuml";

// The names are kept front-coded, made from the text above while compiling, in groups of the names that share
// their first two bytes. Each name in a group is a byte 0x80 + (0x40 for the names that count without ';') + the
// number of bytes after those two that it shares with the name before it, then its other bytes, all below 0x80.
// About two thirds of the size of the names as text.
constexpr unsigned char withoutSemicolon = 0x40, sharedBytes = 0x3F;

// Names start with a letter; each letter's groups follow one another.
constexpr int letters = 52;

// Maps a name's first byte to a letter index: 0 to 25 for 'A' to 'Z', then 26 to 51 for 'a' to
// 'z', so uppercase comes first as it does in byte order. Any other byte gives -1, which FindName
// takes as no name.
constexpr int LetterOf(unsigned char letter)
{
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return 26 + letter - 'a';
    return -1;
}

// The second byte of a name, a letter or a digit, as a bit of a 64-bit set, in the order of the bytes, which is
// the order of the groups.
constexpr int BitOf(unsigned char byte)
{
    // Digits take bits 0 to 9, 'A' to 'Z' bits 10 to 35 and 'a' to 'z' bits 36 to 61, so bit order
    // is byte order and 64 bits are enough; 'c', for example, is 10 + 26 + 2 = 38. Any other byte
    // gives -1.
    return byte >= '0' && byte <= '9' ? byte - '0' : LetterOf(byte) < 0 ? -1 : 10 + LetterOf(byte);
}

// Counts the set bits of a 64-bit word in a form that also runs in constant expressions. FindName
// uses it to turn a second byte's bit into the index of that group among the letter's groups.
constexpr int CountBits(std::uint64_t bits)
{
    // Each 2-bit field becomes the count of its own two bits; 0b11, for example, becomes 0b10.
    bits = bits - ((bits >> 1) & 0x5555555555555555u);
    // Adjacent 2-bit counts are added into 4-bit fields, each at most 4.
    bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
    // Adjacent 4-bit counts are added, so each byte's low nibble holds that byte's count (at most
    // 8), and the mask clears the rest.
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    // Multiplying by 0x0101010101010101 adds all eight byte counts into the top byte (at most 64),
    // which the shift brings down; 0b1011 gives 3.
    return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// The bytes of the name at `at`, up to the space that ends it or the text's terminating zero.
constexpr std::size_t NameLength(const char* at)
{
    std::size_t length = 0;
    while (at[length] != ' ' && at[length] != 0)
        ++length;
    return length;
}

// Calls `put(name, length, newGroup, shared)` for each name of `text`: whether it starts a group, and how many bytes
// after the group's two it shares with the name before it.
template <typename Put>
constexpr void ForEachName(const char* text, Put&& put)
{
    // The first name always starts a group because previousLength is 0, so `previous` is not
    // compared before it points at a real name.
    const char* previous = text;
    std::size_t previousLength = 0;
    for (const char* at = text; *at != 0;) {
        const std::size_t length = NameLength(at);
        // A group is a run of names with the same first two bytes, so each name needs at least two
        // bytes. The text must be sorted by bytes so that each pair forms a single run, which
        // FindName's bit counting relies on.
        const bool newGroup = previousLength == 0 || at[0] != previous[0] || at[1] != previous[1];
        std::size_t shared = 2;
        // Counting starts past the two group bytes and stays below both lengths, and only within a
        // group. For "angmsd" followed by "angmsdaa" it reaches 6, which is passed on as 4.
        while (!newGroup && shared < length && shared < previousLength && at[shared] == previous[shared])
            ++shared;
        // The count handed on leaves out the two group bytes, which the coded list never stores.
        put(at, length, newGroup, shared - 2);
        previous = at;
        previousLength = length;
        // Steps past the name and one space, or stops on the terminating zero after the last name.
        at += length + (at[length] == ' ');
    }
}

// The coded list's size, worked out by a first pass so that NameList's arrays can be sized before
// MakeList fills them.
struct Sizes {
    std::size_t bytes;
    std::size_t groups;
};

// Counts coded bytes and groups exactly as MakeList writes them; the two must stay in step, or
// MakeList writes past its arrays.
constexpr Sizes SizesOf(const char* text)
{
    Sizes sizes{0, 0};
    ForEachName(text, [&sizes](const char*, std::size_t length, bool newGroup, std::size_t shared) {
        // Each name costs one leading byte plus its bytes after the shared part. "angmsdaa" after
        // "angmsd" costs 1 + 8 - 2 - 4 = 3 bytes: the leading 0x84, then 'a' and 'a'.
        sizes.bytes += 1 + length - 2 - shared;
        sizes.groups += newGroup;
    });
    return sizes;
}

// The coded names plus indexes that reach a group without searching. A letter's groups begin at
// letterStart, and the set bits of secondBytes below a second byte give how far into them that
// byte's group lies.
template <std::size_t Bytes, std::size_t Groups>
struct NameList {
    unsigned char bytes[Bytes];
    // Group k's bytes run from groupStart[k] to groupStart[k + 1], and the extra last entry ends
    // the last group. The offsets are 16-bit, so the coded bytes must stay below 65536.
    std::uint16_t groupStart[Groups + 1]; // in bytes
    // Letter l's groups run from letterStart[l] up to letterStart[l + 1]; a letter with no names
    // gets an empty range.
    std::uint16_t letterStart[letters + 1]; // in groups
    // Bit BitOf(b) is set when one of the letter's groups has b as its second byte.
    std::uint64_t secondBytes[letters]; // of the letter's groups, in the order of BitOf
};

// The index of the byte that starts the `length` bytes at `name` in `list`, -1 when they are no name. The names of a
// group are sorted, so the walk stops at the first name past the key; `matched` is how far the name before agreed
// with it.
template <std::size_t Bytes, std::size_t Groups, typename Byte>
constexpr std::int32_t FindName(const NameList<Bytes, Groups>& list, const Byte* name, std::size_t length)
{
    // A name shorter than two bytes has no group, so it cannot be in the list.
    if (length < 2)
        return -1;
    const int letter = LetterOf(static_cast<unsigned char>(name[0]));
    const int second = BitOf(static_cast<unsigned char>(name[1]));
    // The search ends here if the first byte is not a letter, the second byte is not a letter or
    // digit, or no name begins with this pair.
    if (letter < 0 || second < 0 || (list.secondBytes[letter] >> second & 1) == 0)
        return -1;
    // The group index is the letter's first group plus the number of that letter's second bytes
    // that sort below this one. For "Acy", the 'A' groups before "Ac" are "AE", "AM", "Aa" and
    // "Ab", so the index is letterStart[0] + 4.
    const std::size_t group =
        list.letterStart[letter] + CountBits(list.secondBytes[letter] & ((std::uint64_t{1} << second) - 1));
    // The two group bytes are never stored, so only the rest of the name is compared.
    const Byte* const key = name + 2;
    const std::size_t keyLength = length - 2;
    // `matched` counts the key bytes that the last name read agrees with. Every name read so far
    // sorts before the key.
    std::size_t at = list.groupStart[group], matched = 0;
    for (const std::size_t stop = list.groupStart[group + 1]; at < stop;) {
        const std::size_t start = at++, shared = list.bytes[start] & sharedBytes;
        // This name differs from the one before at a byte where that one still matched the key.
        // Being later in sorted order, it is greater there, so it and every name after it sort
        // past the key.
        if (shared < matched)
            return -1;
        // This name keeps the byte at which the one before fell below the key, so it sorts below
        // the key too, and its own bytes are skipped unread.
        if (shared > matched) {
            while (at < stop && list.bytes[at] < 0x80)
                ++at;
            continue;
        }
        // Compares from where agreement with the key stopped. A stored byte above the key's byte,
        // or a byte left over once the key is used up, puts this name and all later ones past the
        // key.
        for (; at < stop && list.bytes[at] < 0x80; ++at, ++matched) {
            if (matched == keyLength || list.bytes[at] > static_cast<unsigned char>(key[matched]))
                return -1;
            // A smaller byte leaves this name below the key, with `matched` at the byte where they
            // part.
            if (list.bytes[at] < static_cast<unsigned char>(key[matched]))
                break;
        }
        // A match only when the name ends exactly where the key does, as "Acy" does on its 'y' in
        // the "Ac" group. The index returned is that of the leading byte, where the flag for names
        // without ';' is kept.
        if ((at == stop || list.bytes[at] >= 0x80) && matched == keyLength)
            return static_cast<std::int32_t>(start);
        // Skips what is left of a name that sorts below the key. A name that is a prefix of the
        // key ends here with `matched` at its length, so the next comparison starts there.
        while (at < stop && list.bytes[at] < 0x80)
            ++at;
    }
    // The group ran out while every name in it was below the key.
    return -1;
}

// Builds the coded list while compiling from the sorted, space-separated names. It then flags the
// legacy names by looking each one up in the list it just built.
template <std::size_t Bytes, std::size_t Groups>
constexpr NameList<Bytes, Groups> MakeList(const char* names, const char* oldNames)
{
    // Zero-filled, so every secondBytes set starts empty and every flag starts clear.
    NameList<Bytes, Groups> list{};
    std::size_t size = 0, groups = 0;
    int filled = 0; // the letters whose first group is set
    ForEachName(names, [&](const char* name, std::size_t length, bool newGroup, std::size_t shared) {
        if (newGroup) {
            const int letter = LetterOf(static_cast<unsigned char>(name[0]));
            // Each letter up to this one that has no start yet gets the current group count; this
            // gives letters without names an empty range just before the next letter's groups.
            while (filled <= letter)
                list.letterStart[filled++] = static_cast<std::uint16_t>(groups);
            // Records the group's second byte in the letter's set. Its bit is at most 61, so the
            // shift stays inside 64 bits.
            list.secondBytes[letter] |= std::uint64_t{1} << BitOf(static_cast<unsigned char>(name[1]));
            list.groupStart[groups++] = static_cast<std::uint16_t>(size);
        }
        // The leading byte, 0x80 plus the shared count, marks where a name begins. The bytes after
        // it are ASCII, below 0x80, which is how FindName tells one name from the next.
        list.bytes[size++] = static_cast<unsigned char>(0x80 + shared);
        for (std::size_t k = 2 + shared; k < length; ++k)
            list.bytes[size++] = static_cast<unsigned char>(name[k]);
    });
    // Gives the letters after the last one with names, and the closing entry letterStart[52], the
    // total group count.
    while (filled <= letters)
        list.letterStart[filled++] = static_cast<std::uint16_t>(groups);
    list.groupStart[groups] = static_cast<std::uint16_t>(size);
    // Each name of the second text must be in the first. Otherwise FindName gives -1, and writing
    // bytes[-1] is not allowed in a constant expression, so the build stops.
    ForEachName(oldNames, [&](const char* name, std::size_t length, bool, std::size_t) {
        list.bytes[FindName(list, name, length)] |= withoutSemicolon;
    });
    return list;
}

// SizesOf's byte and group counts become the array bounds of the list that MakeList fills; both
// steps run while compiling.
constexpr Sizes sizes = SizesOf(fullNames);
constexpr auto names = MakeList<sizes.bytes, sizes.groups>(fullNames, legacyNames);

// The old names are from two to six letters.
constexpr std::int32_t longestOldName = 6, shortestOldName = 2;

} // namespace

// Returns how many of the `length` bytes at `name` make a reference name, with one more for the
// ';' when `semicolon` is set and the whole run is a name. Returns 0 when no name matches.
std::int32_t ReferenceNameLength(const unsigned char* name, std::int32_t length, bool semicolon)
{
    // With ';' the whole run must be a name in the full list; "notin" then gives 6.
    if (semicolon && FindName(names, name, static_cast<std::size_t>(length)) >= 0)
        return length + 1;
    // Otherwise the longest legacy name among the first six bytes or fewer wins. "notin" without
    // ';' tries "notin", "noti", then "not", and gives 3; "ampx" with ';' is not a full name and
    // falls back to "amp".
    for (std::int32_t prefix = length < longestOldName ? length : longestOldName; prefix >= shortestOldName; --prefix) {
        const std::int32_t at = FindName(names, name, static_cast<std::size_t>(prefix));
        // A prefix found in the full list but without the flag does not count here, since only
        // flagged names stand without ';'.
        if (at >= 0 && (names.bytes[at] & withoutSemicolon) != 0)
            return prefix;
    }
    // Also the result for runs shorter than two bytes, which neither lookup can match.
    return 0;
}
